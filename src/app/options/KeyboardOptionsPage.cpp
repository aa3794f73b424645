/*
 * Builds the keyboard-action tab from a two-column table of names and shortcut text, and the pinch
 * combo lists. Each pinch list holds four fixed mouse entries followed by one entry per table row,
 * in the same order. Rows come from the engine's keyboardAct list through setKeyboardActions or
 * from the add slot. Each add or delete is mirrored into that list when one is set. Deletions
 * first shift the pinch combos' selected indexes, then shrink actionList, then rebuild the combos,
 * so each combo stays on the same action or falls to NONE. Every delete ends with
 * keyboardActionsDeleted.
 */
#include "KeyboardOptionsPage.h"

#include "ShortcutEditFilter.h"
#include "engine/keyboardAct.h"
#include "ui_UserOptionDlg.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>

namespace {

// Size of the fixed head of every pinch list (NONE and the three mouse buttons); table row r
// appears at index kPinchMouseEntries + r.
constexpr int kPinchMouseEntries = 4;

}  // namespace

KeyboardOptionsPage::KeyboardOptionsPage(Ui_UserOptionDlg* form, QWidget* dialog)
    : QObject(dialog), ui(form), dialog_(dialog) {
    // Seeds the pinch list with exactly kPinchMouseEntries fixed entries; fillRow appends one name
    // per table row after them.
    actionList = QStringList{QStringLiteral("NONE"), QStringLiteral("LEFT MOUSE BUTTON"),
                             QStringLiteral("RIGHT MOUSE BUTTON"), QStringLiteral("MIDDLE MOUSE BUTTON")};
    wheelActionList = QStringList{QStringLiteral("NONE"), QStringLiteral("MOUSE WHEEL")};
    osKeyCaption = QStringLiteral("FN KEY");
    ui->checkBoxOsKey->setText(osKeyCaption);
    ShortcutEditFilter::attach(ui->keySequenceEditAction);
    ui->tableWidgetKeyboardAction->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->tableWidgetKeyboardAction->setFocusPolicy(Qt::NoFocus);
    ui->tableWidgetKeyboardAction->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void KeyboardOptionsPage::setKeyboardActions(keyboardAct* actions) {
    keyboardActions = actions;
    // A null list leaves the table and pinch combos untouched, and later adds then change only the
    // table.
    if (!actions) return;
    // The rows, then the pinch lists once: refilled per row, a long list took quadratic time.
    const QList<keyboardAct::Entry> entries = actions->entries();
    QTableWidget* table = ui->tableWidgetKeyboardAction;
    // Rows go after any already in the table; existing rows are not cleared here.
    int row = table->rowCount();
    table->setRowCount(row + entries.size());
    for (const keyboardAct::Entry& e : entries) fillRow(row++, e.name, e.keys, e.osKey);
    updateActions();
}

void KeyboardOptionsPage::addKeyboardActionRow(const QString& name, const QString& keys, bool osKey) {
    QTableWidget* table = ui->tableWidgetKeyboardAction;
    const int row = table->rowCount();
    table->insertRow(row);
    fillRow(row, name, keys, osKey);
    updateActions();
}

void KeyboardOptionsPage::fillRow(int row, const QString& name, const QString& keys, bool osKey) {
    QTableWidget* table = ui->tableWidgetKeyboardAction;
    table->setItem(row, 0, new QTableWidgetItem(name));
    QString text;
    // Example: osKey with keys "Ctrl+E" gives "FN KEY+Ctrl+E", osKey with no keys gives just "FN
    // KEY", and without osKey the keys stand alone.
    if (osKey) {
        text += osKeyCaption;
        if (!keys.isEmpty()) text += QLatin1Char('+');
    }
    text += keys;
    table->setItem(row, 1, new QTableWidgetItem(text));
    // This keeps actionList in step with the table because both callers fill rows in order at the
    // end.
    actionList.append(name);
}

void KeyboardOptionsPage::addKeyboardAction() {
    const QString name = ui->lineEditKeyboardActionName->text();
    if (name.isEmpty()) {
        QMessageBox::warning(dialog_, tr("Velmo Mouse"), tr("You must insert a Keyboard Action Name.\n"),
                             QMessageBox::Ok);
        ui->lineEditKeyboardActionName->setFocus();
        return;
    }
    const QKeySequence sequence = ui->keySequenceEditAction->keySequence();
    const bool osKey = ui->checkBoxOsKey->isChecked();
    if (sequence.isEmpty() && !osKey) {
        QMessageBox::warning(dialog_, tr("Velmo Mouse"),
                             tr("You must insert your Keyboard Action.\nJust type your shortcut.\n"), QMessageBox::Ok);
        ui->keySequenceEditAction->setFocus();
        return;
    }
    const QString keys = sequence.toString(QKeySequence::PortableText);
    addKeyboardActionRow(name, keys, osKey);
    // The table row is added even when no engine list is set.
    if (keyboardActions) keyboardActions->append(name, keys, osKey);
    ui->keySequenceEditAction->clear();
}

void KeyboardOptionsPage::deleteKeyboardAction() {
    QTableWidget* table = ui->tableWidgetKeyboardAction;
    const int row = table->currentRow();
    if (row < 0 || row >= table->rowCount()) return;
    if (keyboardActions) keyboardActions->removeAt(row);
    // Remapping must come before the list removal and rebuild: updateActions keeps each combo's
    // index, so shifting it first leaves it on the same action. Example with row 1: index 5 (the
    // deleted action) becomes 0, index 6 becomes 5, and index 4 stays.
    remapPinchEntries(row);
    actionList.removeAt(4 + row);
    updateActions();
    table->removeRow(row);
    emit keyboardActionsDeleted(row);
}

void KeyboardOptionsPage::deleteAllTableKeyboardAction() {
    while (actionList.size() > 4) actionList.removeLast();
    // Only the fixed mouse entries remain in actionList; this rebuild does not remap, so any combo
    // index past them falls back to 0.
    updateActions();
    ui->tableWidgetKeyboardAction->clearContents();
    ui->tableWidgetKeyboardAction->setRowCount(0);
}

void KeyboardOptionsPage::deleteAllKeyboardAction() {
    // Every pinch index past the mouse entries becomes NONE before the list shrinks.
    remapPinchEntries(-1);
    deleteAllTableKeyboardAction();
    if (keyboardActions) keyboardActions->clear();
    emit keyboardActionsDeleted(-1);
}

void KeyboardOptionsPage::updateActions() {
    QComboBox* const pinches[] = {ui->comboBoxThumbFore, ui->comboBoxThumbMiddle, ui->comboBoxThumbRing,
                                  ui->comboBoxThumbPinky};
    const auto rebuild = [](QComboBox* box, const QStringList& entries) {
        // Saved before clear(), which empties the combo and loses the index; an index no longer in
        // range falls back to 0 (NONE).
        const int current = box->currentIndex();
        box->clear();
        box->addItems(entries);
        box->setCurrentIndex(current >= 0 && current < box->count() ? current : 0);
    };
    for (QComboBox* box : pinches) rebuild(box, actionList);
    // The wheel combo has its own fixed two-entry list and never shows keyboard actions.
    rebuild(ui->comboBoxForeFingerCircle, wheelActionList);
}

void KeyboardOptionsPage::remapPinchEntries(int row) {
    QComboBox* const pinches[] = {ui->comboBoxThumbFore, ui->comboBoxThumbMiddle, ui->comboBoxThumbRing,
                                  ui->comboBoxThumbPinky};
    for (QComboBox* box : pinches) {
        const int entry = box->currentIndex();
        if (entry < kPinchMouseEntries) continue;
        if (row < 0 || entry == kPinchMouseEntries + row)
            box->setCurrentIndex(0);
        else if (entry > kPinchMouseEntries + row)
            box->setCurrentIndex(entry - 1);
    }
}
