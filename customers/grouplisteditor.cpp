/*
 * Shared behaviour of the group and root editors. A subclass builds its form and then calls setUp
 * with its dataset and table; setUp binds the widgets, wires the navigator buttons and remembers
 * the list. Every program-requested show reads the whole table again, and every close drops an
 * unposted edit.
 */
#include "customers/grouplisteditor.h"

#include "app/formkeys.h"
#include "app/tdm.h"
#include "platform/databinder.h"
#include "platform/datanavigator.h"
#include "platform/guarded.h"

#include <QAbstractButton>
#include <QShowEvent>

void GroupListEditor::setUp(Dataset& list, const QString& table)
{
    list_ = &list;
    table_ = table;
    // Here the key handler deals with Esc only.
    new FormKeyHandler(this, FormKeyHandler::Keys::EscOnly);

    DataBinder binder([](const QString& name) { return dm ? dm->dataset(name) : nullptr; });
    binder.bind(this);

    const auto button = [this](const char* name) {
        // A button missing from the form comes back from findChild as null.
        return findChild<QAbstractButton*>(QStringLiteral("DBNavigator1") + QLatin1String(name));
    };
    auto* navigator = new DataNavigator(this);
    navigator->useButtons({{DataNavigator::Prior, button("Prior")},   {DataNavigator::Next, button("Next")},
                           {DataNavigator::Insert, button("Insert")}, {DataNavigator::Delete, button("Delete")},
                           {DataNavigator::Edit, button("Edit")},     {DataNavigator::Post, button("Post")},
                           {DataNavigator::Cancel, button("Cancel")}, {DataNavigator::Refresh, button("Refresh")}});
    navigator->setStrictEditing(true);
    // Rows are deleted without asking first.
    navigator->setConfirmDelete(false);
    navigator->setDataset(&list);
}

void GroupListEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the list; spontaneous ones, such as a restore, do
    // not.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void GroupListEditor::FormShow()
{
    Dataset& ds = *list_;
    // An unposted edit is cancelled before the reopen, so the reopen starts from a browsing state.
    if (ds.isEditing())
        ds.cancel();
    ds.reopen(QStringLiteral("select * from ") + table_);
}

void GroupListEditor::FormClose()
{
    runGuarded([this] {
        if (list_->isEditing())
            list_->cancel();
    });
}

void GroupListEditor::done(int result)
{
    // Runs before QDialog::done, so the edit is dropped whatever result closes the dialog.
    FormClose();
    QDialog::done(result);
}
