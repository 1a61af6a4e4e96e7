// Palette controls and the command routing: the idle enable pass and the
// "L"/"S"/"..." file buttons with the recent list in the popup.
#include "platform/gui/AutoCheckBox.h"
#include "platform/gui/ControlIds.h"
#include "platform/gui/ControlUpdate.h"
#include "platform/gui/FileMenuButtons.h"
#include "platform/gui/RadioGroup.h"
#include "platform/gui/RecentFileList.h"
#include "res/ResourceIds.h"
#include "tests/platform_gui/KitTest.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace velmo::test {

namespace {

// A target on the route with handlers added by the test.
class Target final : public CCmdTarget {
public:
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnCommandRange;
    using CCmdTarget::OnUpdate;
};

// Tags the widget with the control id that the update pass and FindControl look up, then appends
// it to the parent's layout. The parent must already have a layout, because layout() is used
// without a check. The typed pointer is returned so that the caller keeps the concrete widget
// type.
template <class W>
W* AddControl(QWidget* parent, W* control, unsigned id)
{
    SetControlId(control, id);
    parent->layout()->addWidget(control);
    return control;
}

// The parameters' file menu, as the palette's "..." button names it.
FileMenuInfo ParamsFileMenu()
{
    // Dereferences ReadFileMenu's result without a check, so this helper relies on IDR_PARAMS_MENU
    // being readable. It then sets popupButtonId so that the "..." button carries
    // ID_POPUP_PARAMS_MENU, the id the routing test watches go from disabled to enabled.
    FileMenuInfo info = *ReadFileMenu(IDR_PARAMS_MENU);
    info.popupButtonId = ID_POPUP_PARAMS_MENU;
    return info;
}

} // namespace

class KitRoutingTest : public QObject {
    Q_OBJECT

private slots:
    // Builds one palette with each kind of control and runs the idle enable pass over it. The
    // expectations show the order of rules: the palette's own update entries win first, then a
    // route handler enables a push button. Check boxes, radios and group boxes are never disabled
    // automatically, and other controls change only through an explicit handler.
    void IdlePassEnablesPushButtonsByTheRoute()
    {
        QWidget palette;
        // The layout must exist before any AddControl call, since AddControl adds through
        // parent->layout().
        new QVBoxLayout(&palette);
        auto* apply = AddControl(&palette, new QPushButton(QStringLiteral("&Apply")), IDC_APPLY);
        auto* load = AddControl(&palette, new QPushButton(QStringLiteral("L")), ID_LOAD_PARAMS);
        auto* menu = AddControl(&palette, new QToolButton, ID_POPUP_PARAMS_MENU);
        auto* reset = AddControl(&palette, new QPushButton(QStringLiteral("&Reset")), ID_RESET);
        auto* easy = AddControl(&palette, new AutoCheckBox(QStringLiteral("Easy Mode")), ID_EASY_SR);
        auto* vivid = AddControl(&palette, new AutoCheckBox(QStringLiteral("Vivid"), true), ID_VIVID_COLOR);
        auto* gammaRadio = AddControl(&palette, new QRadioButton(QStringLiteral("&Gamma")), ID_TONE_GAMMA);
        auto* group = AddControl(&palette, new QGroupBox(QStringLiteral("SR mixing")), 2421);
        auto* temperature = AddControl(&palette, new QLineEdit, 1624);
        auto* contrast = AddControl(&palette, new QLineEdit, 1609);
        // A control with id 0 has no command to look up, so the pass is expected to leave it
        // enabled.
        auto* noId = AddControl(&palette, new QPushButton(QStringLiteral("no id")), 0);

        Target document;
        document.OnCommand(ID_LOAD_PARAMS, [](unsigned) {});
        document.OnCommand(ID_RESET, [](unsigned) {});
        // A document update handler checks the "Vivid" box, as its menu item.
        document.OnUpdate(ID_VIVID_COLOR, [](CCmdUI& ui) { ui.SetCheck(2); });
        Target own; // the palette's own update entries
        own.OnUpdate(IDC_APPLY, [](CCmdUI& ui) { ui.Enable(true); });
        own.OnUpdate(1624, [](CCmdUI& ui) { ui.Enable(false); });
        own.OnUpdate(ID_RESET, [](CCmdUI& ui) { ui.Enable(false); });
        // The route starts with a null entry. The load button still enables from the document's
        // handler, so the pass moves past that entry to the next target.
        const CommandRoute route({nullptr, &document});

        // A single pass with the palette's own target passed apart from the route. This is how an
        // own entry can enable IDC_APPLY with no handler anywhere, and disable ID_RESET even
        // though the document handles it.
        UpdateDialogControls(&palette, &own, route);
        QVERIFY(apply->isEnabled());        // own entry, though nobody handles it
        QVERIFY(load->isEnabled());         // handled on the route
        QVERIFY(!menu->isEnabled());        // push button without a handler
        QVERIFY(!reset->isEnabled());       // own entry overrides the route's handler
        QVERIFY(easy->isEnabled());         // check boxes are never disabled automatically
        QVERIFY(vivid->isEnabled());
        // The update's SetCheck(2) shows as the middle state on the box built with true as its
        // second argument.
        QCOMPARE(vivid->checkState(), Qt::PartiallyChecked);
        QVERIFY(gammaRadio->isEnabled());   // nor radios
        QVERIFY(group->isEnabled());        // nor group boxes
        QVERIFY(!temperature->isEnabled()); // own entry
        QVERIFY(contrast->isEnabled());     // other controls only by a handler
        QVERIFY(noId->isEnabled());

        // The next pass follows the route's change.
        document.OnCommand(ID_POPUP_PARAMS_MENU, [](unsigned) {});
        // Nothing is re-registered: the route points at the same document, so its newly added
        // handler is seen on the next pass.
        UpdateDialogControls(&palette, &own, route);
        QVERIFY(menu->isEnabled());

        // The plain rule, without widgets.
        QCOMPARE(QueryControlState(IDC_APPLY, ControlKind::PushButton, nullptr, route).enabled,
                 std::optional<bool>(false));
        // A check box gets no opinion (an empty optional), so its enabled state is left as it is.
        QCOMPARE(QueryControlState(ID_EASY_SR, ControlKind::CheckBox, nullptr, route).enabled,
                 std::optional<bool>());
        // An id that no handler claims gives no state either, unlike IDC_APPLY. An unknown push
        // button is therefore not disabled by this rule.
        QCOMPARE(QueryControlState(0xFFFF, ControlKind::PushButton, nullptr, route).enabled, std::optional<bool>());
    }

    // Checks the file buttons end to end. The "L" and "S" clicks go through the sink to the route.
    // The "..." click pops up a menu holding the file commands, a separator and the recent
    // entries, and picking a recent entry runs its id in the recent range.
    void FileButtonsSendLoadSaveAndPopUpTheRecentList()
    {
        CRecentFileList recent(0, "Recent Para List", "Para%d", 4, 40);
        // Entries are shown newest first: b.vmr, added last, appears above a.vmr in the popup.
        recent.Add("/photos/a.vmr");
        recent.Add("/photos/b.vmr");
        std::vector<unsigned> executed;
        Target app;
        // The update handler is registered only on the first recent id; recent.UpdateMenu fills
        // the recent entries into the popup from there.
        app.OnUpdate(ID_RECENT_PARAMS_FIRST, [&](CCmdUI& ui) { recent.UpdateMenu(ui); });
        // One range handler covers every recent id, so the second entry arrives as
        // ID_RECENT_PARAMS_FIRST + 1.
        app.OnCommandRange(ID_RECENT_PARAMS_FIRST, ID_RECENT_PARAMS_LAST, [&](unsigned id) { executed.push_back(id); });
        app.OnCommand(ID_LOAD_PARAMS, [&](unsigned id) { executed.push_back(id); });
        app.OnCommand(ID_SAVE_PARAMS_AS, [&](unsigned id) { executed.push_back(id); });
        const CommandRoute route({&app});
        const CommandSink sink = [&](unsigned id) { route.Execute(id); };

        QWidget palette;
        auto* layout = new QVBoxLayout(&palette);
        // The buttons get the menu description, the sink for clicks, and a callable that returns
        // the route rather than the route itself.
        auto* buttons = new FileMenuButtons(ParamsFileMenu(), sink, [&] { return route; });
        layout->addWidget(buttons);
        palette.move(40, 40);
        palette.show();
        // The window must be exposed before real mouse clicks and global popup positions mean
        // anything.
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        // Finding the load button by id shows that the buttons tag their own children with the
        // menu's command ids.
        QCOMPARE(FindControl(&palette, ID_LOAD_PARAMS), buttons->LoadButton());
        // Tip and status-bar prompt: the two halves of the string with the button's id.
        QCOMPARE(buttons->MenuButton()->toolTip(), QStringLiteral("Popup Parameters menu"));
        QCOMPARE(buttons->MenuButton()->statusTip(), QStringLiteral("Show the parameters file menu"));
        QCOMPARE(buttons->LoadButton()->toolTip(), QStringLiteral("Load Parameters"));

        QTest::mouseClick(buttons->LoadButton(), Qt::LeftButton);
        QTest::mouseClick(buttons->SaveButton(), Qt::LeftButton);
        // The clicks arrive in click order.
        QCOMPARE(executed, (std::vector<unsigned>{ID_LOAD_PARAMS, ID_SAVE_PARAMS_AS}));

        QTest::mouseClick(buttons->MenuButton(), Qt::LeftButton);
        QMenu* menu = buttons->ShownMenu();
        QVERIFY(menu != nullptr);
        // The popup may open after the click returns, so the test polls until it is visible.
        QTRY_VERIFY(menu->isVisible());
        // The popup opens with its top-left corner on the button's top-left corner, in screen
        // coordinates.
        QCOMPARE(menu->pos(), buttons->MenuButton()->mapToGlobal(QPoint(0, 0)));
        const QList<QAction*> items = menu->actions();
        // Five entries: the two commands, a separator and the two recent files.
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0]->text(), QStringLiteral("&Load Parameters"));
        QCOMPARE(items[1]->text(), QStringLiteral("&Save Parameters As..."));
        QVERIFY(items[2]->isSeparator());
        QVERIFY(items[3]->text().endsWith(QStringLiteral("b.vmr")));
        QVERIFY(items[4]->text().endsWith(QStringLiteral("a.vmr")));
        items[4]->trigger();
        QCOMPARE(executed.back(), ID_RECENT_PARAMS_FIRST + 1);
        menu->close();
        // ShownMenu goes back to null once the popup closes, which also happens asynchronously.
        QTRY_VERIFY(buttons->ShownMenu() == nullptr);
    }
};

VELMO_KIT_TEST(KitRoutingTest);

} // namespace velmo::test

#include "KitRoutingTest.moc"
