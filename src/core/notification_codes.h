#pragma once

#include <QString>

// Every notification of the program, its code and its name, in one place.
// The code is also the message number under which a window receives it.
namespace Notify {

enum Code : int {
    WindowClosed = 1,
    LastSaleDate = 1029,
    TreeNodeAdded = 1224,   // node message, posted straight to the main window
    TreeNodeUpdated = 1234, // node message, posted straight to the main window
    GoodsListChanged = 1324,
    GoodsDeleted = 1325,
    GoodsMoved = 1326,
    IncomeAdded = 1334,
    IncomeUpdated = 1335,
    GoodsChanged = 1424,
    GoodsListWindowClosed = 1434,
    OrderLinesAdded = 1444,
    OrderLinesDeleted = 1454,
    RecalcLastSaleDate = 1464,
    BasketAdded = 1474,
    BasketUpdated = 1475,
    BasketDeleted = 1476,
    BasketWindowClosed = 1484,
    OrderSheetNamesChanged = 1489,
    OrderSheetNamesWindowClosed = 1494,
    ReceiptDeleted = 1514,
    ReceiptsWindowClosed = 1515,
    ReceiptNamesChanged = 1516,
    ReceiptGoodsAdded = 1517,
    ReceiptLinesChanged = 1518,
    ReceiptPaid = 1519,
};

// The transport message: the broadcast addressed to the main window.
constexpr int UM_BROADCAST = 1025;

// Whether a notification tells windows to read the database again (or, for the last sale's day, shows
// what was written), so that the other workstations on the same database must hear of it too.
// Window-closed notices and node messages stay with the workstation that posted them.
bool sharedBetweenSeats(int code);

// "NotifyGoodsChanged" for 1424; an empty text for a code that is not defined.
QString name(int code);

} // namespace Notify
