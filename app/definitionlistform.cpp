/*
 * A base dialog for definition lists. kur binds the subclass's data-aware widgets to data-module
 * datasets, points the navigator at the list dataset and installs the key handler. Every
 * programmatic showing then reruns the stored select on that dataset. kur must run before the form
 * is first shown, because FormShow dereferences the dataset pointer that kur stores.
 */
#include "app/definitionlistform.h"

#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/dataset.h"
#include "platform/guarded.h"

#include <QShowEvent>

DefinitionListForm::DefinitionListForm(QWidget* parent) : QDialog(parent) {}

void DefinitionListForm::kur(Dataset& liste, const QString& select, DataNavigator* navigator, FormKeyHandler::Keys keys)
{
    liste_ = &liste;
    select_ = select;
    DataBinder binder([](const QString& name) { return dm->dataset(name); });
    binder.bind(this);
    navigator->setDataset(&liste);
    navigator->setVisibleButtons({DataNavigator::Prior, DataNavigator::Next, DataNavigator::Insert,
                                  DataNavigator::Delete, DataNavigator::Edit, DataNavigator::Post,
                                  DataNavigator::Cancel, DataNavigator::Refresh});
    navigator->setHints({QStringLiteral("İLK KAYIT"), QStringLiteral("ÖNCEKİ KAYIT"), QStringLiteral("SONRAKİ KAYIT"),
                         QStringLiteral("SON KAYIT"), QStringLiteral("YENİ KAYIT"), QStringLiteral("KAYIT SİL"),
                         QStringLiteral("DÜZENLE"), QStringLiteral("KAYDET"), QStringLiteral("İPTAL ET"),
                         QStringLiteral("YENİLE")});
    new FormKeyHandler(this, keys);
}

void DefinitionListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window, so only
    // the form's own show reloads the list.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void DefinitionListForm::FormShow()
{
    liste_->close();
    liste_->clearParams();
    liste_->setSql(select_);
    liste_->open();
}
