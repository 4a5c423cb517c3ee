/*
 * Keeps a process-wide map from class name to factory, filled at static initialisation by the
 * registration macro, and opens forms by name through it. open holds the created widget in a
 * unique_ptr, so the widget is freed after the modal run or when a property check throws.
 */
#include "app/formregistry.h"

#include "platform/dialogs.h"

#include <QDialog>
#include <memory>
#include <stdexcept>

FormRegistry& FormRegistry::instance()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready.
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString& className, Factory factory)
{
    // Registering a name again replaces the earlier factory.
    factories_[className] = std::move(factory);
}

bool FormRegistry::has(const QString& className) const
{
    return factories_.count(className) > 0;
}

void FormRegistry::remove(const QString& className)
{
    factories_.erase(className);
}

QWidget* FormRegistry::create(const QString& className, QWidget* parent) const
{
    const auto it = factories_.find(className);
    // An unknown name returns nullptr rather than throwing.
    return it == factories_.end() ? nullptr : it->second(parent);
}

QStringList FormRegistry::names() const
{
    QStringList list;
    for (const auto& entry : factories_)
        list << entry.first;
    return list;
}

void FormRegistry::open(const QString& className, QWidget* parent, const QVariantMap& fields,
                        const Prepare& prepare) const
{
    std::unique_ptr<QWidget> form(create(className, parent));
    if (!form)
        return;   // not built yet
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog)
        throw std::logic_error((className + QStringLiteral(" is not a dialog")).toStdString());
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Property names are looked up as C strings, so the key is converted to Latin-1.
        const QByteArray name = it.key().toLatin1();
        if (dialog->metaObject()->indexOfProperty(name.constData()) < 0)
            throw std::logic_error(QStringLiteral("%1 has no property %2").arg(className, it.key()).toStdString());
        dialog->setProperty(name.constData(), it.value());
    }
    if (prepare)
        prepare(*dialog);
    Dialogs::execModal(*dialog);
}
