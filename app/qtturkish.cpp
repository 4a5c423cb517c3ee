#include "app/qtturkish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt 6 asks for the file pickers' "Folder", "Drive", "Shortcut" and "%1 File" under a context its Turkish
// catalogue does not have yet; the catalogue has them under the file dialog's own context.
class FileTypeTexts : public QTranslator {
public:
    FileTypeTexts(const QTranslator* qt, QObject* parent) : QTranslator(parent), qt_(qt) {}
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        return qt_->translate("QFileDialog", source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator* qt_;
};
}

bool useTurkishForQt(QCoreApplication& app)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    // "qt_tr" gathers the Turkish catalogues of every Qt module installed.
    auto* translator = new QTranslator(&app);
    if (translator->load(turkish, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator)) {
        QCoreApplication::installTranslator(new FileTypeTexts(translator, &app));
        return true;
    }
    delete translator;
    return false;
}
