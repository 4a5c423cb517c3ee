#include "app/formregistry.h"

FormRegistry& FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString& className, Factory factory)
{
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
    return it == factories_.end() ? nullptr : it->second(parent);
}
