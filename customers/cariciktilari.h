#pragma once

#include <QString>

// Texts of the card's outputs that more than one place needs.
namespace CariCiktilari {

// "Raporlanacak Herhangi bir işlem yok. Raporlanamadı"
QString bosRapor();

// The balance SMS: "SAYIN : Ayşe Yılmaz, Firmamıza toplam bakiyeniz 1.250,00 TL dir. Bilginize."
QString bakiyeMetni(const QString& adi, const QString& soyadi, const QString& bakiye);

}
