/*
 * Helpers that drive Qt's non-native file dialog and check widget sizes in tests. They find the
 * dialog's inner widgets by their Qt object names (treeView, listView, qt_filesystem_model,
 * buttonBox) and send real mouse events through QTest, so the dialog reacts as it would to a user.
 * ShownView picks the visible view, and ClickFileItem and CurrentItemName work on that view.
 * ClickAcceptButton presses Open or Save according to the dialog's accept mode. ClippedControls
 * walks the visible children and returns one text line for each control smaller than its content,
 * and it uses ComboShowsEveryItem for drop-down lists.
 */
#include "tests/app/dialogs/DialogTestUtil.h"

#include "platform/gui/DialogText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>

namespace velmo::test {

// Returns the detail tree view when it exists and is visible, otherwise the list view. The result
// is null when the list view is not found under that name.
QAbstractItemView* ShownView(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree != nullptr && tree->isVisible())
        return tree;
    return dialog.findChild<QListView*>(QStringLiteral("listView"));
}

// Clicks the row for path in the shown view and returns whether that row became current. The file
// system model reads folders asynchronously, so the loop polls up to 250 times with 20 ms waits
// (about 5 seconds). It waits until the path has an index directly under the view's root and a
// non-empty rectangle. It returns false when the view or model is missing, when the path never
// shows in the current folder, or when the click leaves another row current.
bool ClickFileItem(QFileDialog& dialog, const QString& path)
{
    QAbstractItemView* list = ShownView(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
    if (list == nullptr || model == nullptr)
        return false;
    for (int i = 0; i < 250; ++i) {
        const QModelIndex index = model->index(path);
        // The parent check rejects a path that the model indexes in a folder other than the one
        // the view shows.
        if (index.isValid() && index.parent() == list->rootIndex()) {
            // Scrolling first gives rows below the visible area a real rectangle. An empty
            // rectangle means the row is not laid out yet, so the loop waits and tries again.
            list->scrollTo(index);
            const QRect rect = list->visualRect(index);
            if (!rect.isEmpty()) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
                return list->currentIndex() == index;
            }
        }
        QTest::qWait(20);
    }
    return false;
}

// Display text of the shown view's current row. It is an empty string when there is no view or no
// current row.
QString CurrentItemName(QFileDialog& dialog)
{
    QAbstractItemView* list = ShownView(dialog);
    return list != nullptr && list->currentIndex().isValid() ? list->currentIndex().data().toString() : QString();
}

// Clicks a point half the box's height in from its left and top edges, near the left end of the
// button instead of its centre.
void ClickCheckBox(QAbstractButton& box)
{
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(box.height() / 2, box.height() / 2));
}

// Presses the button box's Open button in open mode and its Save button otherwise. Nothing happens
// when the box or that button is missing.
void ClickAcceptButton(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = box != nullptr ? box->button(dialog.acceptMode() == QFileDialog::AcceptOpen
                                                           ? QDialogButtonBox::Open
                                                           : QDialogButtonBox::Save)
                                         : nullptr;
    if (button != nullptr)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Whether every item of a drop-down list fits the field that shows the
// chosen one (any item may be chosen).
bool ComboShowsEveryItem(const QComboBox& combo)
{
    // Fills the style option from the combo's own state, so subControlRect returns the text
    // field's rectangle as the combo's style would lay it out.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // An empty combo gives true. An item exactly as wide as the field counts as fitting.
    for (int i = 0; i < combo.count(); ++i)
        if (combo.fontMetrics().horizontalAdvance(combo.itemText(i)) > field.width())
            return false;
    return true;
}

// Returns one line per clipped control, and an empty list when everything fits.
QStringList ClippedControls(QWidget& root)
{
    QStringList clipped;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // A combo is judged only by whether its items fit, then skipped; its size hint is not
        // checked.
        if (const auto* combo = qobject_cast<QComboBox*>(w)) {
            if (!ComboShowsEveryItem(*combo))
                clipped << QStringLiteral("QComboBox '%1' %2 wide, its text cut off")
                               .arg(combo->accessibleName())
                               .arg(combo->width());
            continue;
        }
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const auto* label = qobject_cast<QLabel*>(w);
        const auto* edit = qobject_cast<QLineEdit*>(w);
        // Only labels, line edits and buttons with text are checked. Other widgets, such as
        // buttons without text, are skipped.
        if (label == nullptr && edit == nullptr && (button == nullptr || button->text().isEmpty()))
            continue;
        const QSize need = w->minimumSizeHint();
        bool ok = w->width() >= need.width() && w->height() >= need.height();
        // A text label must also be as wide as PlainCaption of its text. A label showing a pixmap
        // is checked only against its size hint.
        if (label != nullptr && label->pixmap().isNull())
            ok = ok && label->width() >= label->fontMetrics().horizontalAdvance(PlainCaption(label->text()));
        if (edit != nullptr)
            ok = ok && edit->width() > edit->fontMetrics().horizontalAdvance(edit->text()) + 4;
        if (!ok)
            clipped << QStringLiteral("%1 '%2' %3x%4 < %5x%6")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName())
                           .arg(w->width())
                           .arg(w->height())
                           .arg(need.width())
                           .arg(need.height());
    }
    return clipped;
}

} // namespace velmo::test
