/*
 * Customer search dialog over dm's islemquery. It opens on 30 customer rows. F2 or the first
 * button reruns the query with a LIKE condition for each filled box. F3, the second button or a
 * double click hands the chosen id to the calling form and closes. The function keys are caught by
 * an application-wide event filter, installed in the constructor and removed in the destructor.
 */
#include "customers/cariaraform.h"

#include "app/formkeys.h"
#include "app/formregistry.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/guarded.h"
#include "platform/likepattern.h"

#include "ui_cariaraform.h"

#include <QApplication>
#include <QKeyEvent>
#include <stdexcept>
#include <tuple>

PELMORA_REGISTER_FORM(Tcariaraform);

Tcariaraform::Tcariaraform(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tcariaraform>())
{
    ui->setupUi(this);
    new FormKeyHandler(this);   // Enter moves on, Esc closes
    qApp->installEventFilter(this);   // F2 and F3, whatever control has the focus

    // Bound controls find their datasets by name in dm, and get null when dm is not set.
    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);

    connect(ui->XiButton1, &QPushButton::clicked, this, guarded([this] { XiButton1Click(); }));
    connect(ui->XiButton2, &QPushButton::clicked, this, guarded([this] { XiButton2Click(); }));
    connect(ui->XiButton3, &QPushButton::clicked, this, guarded([this] { XiButton3Click(); }));
    connect(ui->DBAdvGrid1, &QAbstractItemView::doubleClicked, this, guarded([this] { XiButton2Click(); }));

    // Before any search: the first 30 rows as the server returns them, deleted customers included.
    Dataset& liste = dm->islemquery;
    liste.reopen(QStringLiteral(" select * from cari where Id is not null limit 30 "));
}

Tcariaraform::~Tcariaraform()
{
    qApp->removeEventFilter(this);
}

void Tcariaraform::XiButton1Click()
{
    Dataset& liste = dm->islemquery;
    // Closing and clearing the parameters first keeps an earlier search's bindings out of the new
    // SQL.
    liste.close();
    liste.clearParams();
    QStringList satirlar{QStringLiteral("select * from cari where Id is not null ")};
    const std::tuple<QString, const char*, QString> filtreler[] = {
        {ui->suiEdit1->text(), "kod", QStringLiteral(" and  Cari_Kodu like :kod")},
        {ui->suiEdit2->text(), "adi", QStringLiteral(" and  Cari_Adi like :adi")},
        {ui->suiEdit3->text(), "soyadi", QStringLiteral(" and  Cari_Soyadi like :soyadi")},
        {ui->suiEdit4->text(), "firma", QStringLiteral(" and  Firma_Adi like :firma")},
        {ui->suiEdit5->text(), "kart", QStringLiteral(" and  kartno like :kart")}};
    // Each filled box adds its condition and binds its parameter to the text's contains pattern.
    // An empty box adds neither, so with only the name box filled, just the Cari_Adi line and :adi
    // are added.
    for (const auto& [deger, ad, satir] : filtreler) {
        if (deger.isEmpty())
            continue;
        satirlar << satir;
        liste.param(QString::fromLatin1(ad)) = LikePattern::contains(deger);
    }
    // Every search drops deleted customers, even one with no box filled, which the opening list
    // does not.
    satirlar << QStringLiteral(" and silindi=0");
    liste.setSql(satirlar);
    liste.open();
}

void Tcariaraform::XiButton2Click()
{
    const Dataset& liste = dm->islemquery;
    if (!liste.isOpen() || liste.isEmpty())
        throw std::runtime_error("Seçili bir cari yok: listede kayıt bulunmuyor.");
    const QString id = QString::number(liste.value(QStringLiteral("id")).toLongLong());

    // A cagiran other than 1 or 2 notifies nobody, and the dialog just closes.
    const char* acan = cagiran == 1 ? "Thizlisatisform" : cagiran == 2 ? "Tkiralamaform" : nullptr;
    if (acan) {
        // Only the nearest ancestor of that class gets hizlicari, called directly before the
        // dialog closes.
        for (QObject* o = parent(); o; o = o->parent()) {
            if (qstrcmp(o->metaObject()->className(), acan) == 0) {
                QMetaObject::invokeMethod(o, "hizlicari", Qt::DirectConnection, Q_ARG(QString, id));
                break;
            }
        }
    }
    close();
}

void Tcariaraform::XiButton3Click()
{
    close();
}

bool Tcariaraform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* hedef = qobject_cast<QWidget*>(watched);
    if (!hedef || hedef->window() != this)
        return false;
    const int tus = static_cast<QKeyEvent*>(event)->key();
    if (tus == Qt::Key_F2)
        runGuarded([this] { XiButton1Click(); });
    else if (tus == Qt::Key_F3)
        runGuarded([this] { XiButton2Click(); });
    else
        return false;
    // F2 and F3 are consumed, so the focused control never sees them.
    return true;
}
