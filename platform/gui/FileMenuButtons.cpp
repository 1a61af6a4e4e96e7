/*
 * Builds a row of three tool buttons and pops up a menu resource on demand. The constructor gives
 * each button its caption, its id and its string-table tips. It wires load and save to send their
 * ids to the sink, and the menu button to ShowFileMenu. ShowFileMenu builds the resource's menu
 * with the route for item updates and pops it up at the anchor. Because shown is a QPointer, it
 * becomes null once that menu deletes itself.
 */
#include "platform/gui/FileMenuButtons.h"

#include "platform/gui/ControlIds.h"
#include "res/Menus.h"
#include "res/ResourceIds.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace velmo {

QMenu* ShowFileMenu(QWidget* anchor, unsigned menuId, const CommandSink& sink, const RouteProvider& route)
{
    const MenuResource* resource = FindMenuResource(menuId);
    // With no anchor or no such resource, nothing is shown and ShownMenu then returns null.
    if (anchor == nullptr || resource == nullptr)
        return nullptr;
    // aboutToShow runs the route's update handlers over the items; the
    // recent list's handler fills its entries in from position 3.
    QMenu* menu = BuildContextMenu(*resource, sink, route, anchor);
    // Each press builds a fresh menu, and this frees it when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Point (0, 0) mapped to global coordinates is the anchor's top-left corner; popup does not
    // block.
    menu->popup(anchor->mapToGlobal(QPoint(0, 0)));
    return menu;
}

FileMenuButtons::FileMenuButtons(const FileMenuInfo& menuInfo, CommandSink commandSink, RouteProvider routeProvider,
                                 QWidget* parent)
    : QWidget(parent), info(menuInfo), sink(std::move(commandSink)), route(std::move(routeProvider)),
      load(new QToolButton(this)), save(new QToolButton(this)), menu(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const struct {
        QToolButton* button;
        unsigned id;
        const char* caption;
    } buttons[] = {{load, info.loadId, "L"}, {save, info.saveId, "S"}, {menu, info.popupButtonId, "..."}};
    for (const auto& [button, id, caption] : buttons) {
        button->setText(QString::fromLatin1(caption));
        SetupControl(button, id, button->text());
        // This must follow SetupControl, because it copies the status tip that call just set from
        // the string table.
        button->setAccessibleDescription(button->statusTip());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(load, &QToolButton::clicked, this, [this] { sink(info.loadId); });
    connect(save, &QToolButton::clicked, this, [this] { sink(info.saveId); });
    // Each press replaces the remembered menu with the newly shown one.
    connect(menu, &QToolButton::clicked, this, [this] { shown = ShowFileMenu(menu, info.menuId, sink, route); });
}

QMenu* FileMenuButtons::ShownMenu() const
{
    return shown;
}

} // namespace velmo
