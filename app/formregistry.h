#pragma once

#include <QString>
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

private:
    std::map<QString, Factory> factories_;
};

// Registers a form class at static-initialisation time: `PELMORA_REGISTER_FORM(Tcarikartform)`.
#define PELMORA_REGISTER_FORM(Class)                                                                \
    static const bool Class##_registered = [] {                                                     \
        FormRegistry::instance().add(QStringLiteral(#Class), [](QWidget* p) { return new Class(p); }); \
        return true;                                                                                 \
    }()
