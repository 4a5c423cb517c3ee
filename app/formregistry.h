#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>

class QWidget;

// Openers create forms by their class name. Each form registers itself where it is built;
// a name that no form has registered yet creates nothing, so its opener does nothing.
class FormRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static FormRegistry& instance();
    void add(const QString& className, Factory factory);
    bool has(const QString& className) const;
    void remove(const QString& className);   // for tests that stand in for a form not built yet
    QWidget* create(const QString& className, QWidget* parent = nullptr) const;   // nullptr when unknown
    QStringList names() const;   // every registered class, sorted

    // The one opener: creates the form, sets each field through its Q_PROPERTY, lets `prepare` connect
    // to it, shows it modally (Dialogs::execModal) and frees it. A class not registered yet opens
    // nothing. A field the form declares no property for raises std::logic_error before anything is
    // shown: Qt would add a dynamic property the form never reads, and the field would be lost silently.
    using Prepare = std::function<void(QWidget& form)>;
    void open(const QString& className, QWidget* parent = nullptr, const QVariantMap& fields = {},
              const Prepare& prepare = {}) const;

private:
    std::map<QString, Factory> factories_;
};

// Registers a form class at static-initialisation time: `PELMORA_REGISTER_FORM(Tcarikartform)`.
#define PELMORA_REGISTER_FORM(Class)                                                                \
    static const bool Class##_registered = [] {                                                     \
        FormRegistry::instance().add(QStringLiteral(#Class), [](QWidget* p) { return new Class(p); }); \
        return true;                                                                                 \
    }()
