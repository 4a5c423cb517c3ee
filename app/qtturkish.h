#pragma once

class QCoreApplication;

// Qt's own texts and formats in Turkish whatever the machine's locale: month and day names of the
// calendar and the date pickers, the standard buttons of Qt's dialogs, decimal commas of spin boxes.
// Called before the first widget is made, since a widget takes the default locale when created.
// False when Qt's Turkish translations are not installed: the names are Turkish, the buttons English.
bool useTurkishForQt(QCoreApplication& app);
