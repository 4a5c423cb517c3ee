#include "app/qtturkish.h"
#include "app/tdm.h"
#include "app/webengine.h"
#include "platform/guarded.h"
#include "platform/localtimezone.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmora Müşteri Takip - Tervandel Yazılım"));
    if (!useTurkishForQt(app))
        qWarning("Qt's Turkish translations were not found; Qt's own buttons stay English.");

    // The whole run happens inside the data module's start-up, in its modal forms; when it returns,
    // the program is over and no event loop is left to enter.
    const auto module = std::make_unique<Tdm>();
    dm = module.get();
    runGuarded([] { dm->DataModuleCreate(); });
    return 0;
}
