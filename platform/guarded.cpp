#include "platform/guarded.h"

#include "platform/dberror.h"
#include "platform/dialogs.h"

#include <exception>

namespace {
int depth = 0;

struct DepthStep {
    DepthStep() { ++depth; }
    ~DepthStep() { --depth; }
};
}

int guardDepth()
{
    return depth;
}

bool runGuarded(const std::function<void()>& action)
{
    QString message;
    try {
        const DepthStep step;
        action();
        return true;
    } catch (const DbError& e) {
        message = e.text();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    Dialogs::error(message, QStringLiteral("Hata"));
    return false;
}
