/*
 * Classifies and names the notification codes through two independent switches that hold no state.
 * One answers whether a code concerns other workstations, the other gives its text name. A new
 * code needs an entry in each: without one it counts as local and has no name.
 */
#include "notification_codes.h"

namespace Notify {

bool sharedBetweenSeats(int code)
{
    // The listed codes tell of changes in goods, income, orders, baskets, receipts and sale dates.
    // Window closings and the tree node messages are left to the default: BasketUpdated gives
    // true, BasketWindowClosed gives false.
    switch (code) {
    case GoodsListChanged:
    case GoodsDeleted:
    case GoodsMoved:
    case IncomeAdded:
    case IncomeUpdated:
    case GoodsChanged:
    case RecalcLastSaleDate:
    case LastSaleDate: // the day of a sale, for every seat's status line
    case OrderLinesAdded:
    case OrderLinesDeleted:
    case OrderSheetNamesChanged:
    case BasketAdded:
    case BasketUpdated:
    case BasketDeleted:
    case ReceiptDeleted:
    case ReceiptNamesChanged:
    case ReceiptGoodsAdded:
    case ReceiptLinesChanged:
    case ReceiptPaid:
        return true;
    // An unknown code also ends here, so a code stays on its own workstation until it is added
    // above.
    default:
        return false;
    }
}

QString name(int code)
{
    // Each text is the constant's name with "Notify" in front, so ReceiptPaid gives
    // "NotifyReceiptPaid". The switch is on a plain int, so the compiler cannot warn about a
    // constant that has no case.
    switch (code) {
    case WindowClosed:
        return QStringLiteral("NotifyWindowClosed");
    case LastSaleDate:
        return QStringLiteral("NotifyLastSaleDate");
    case TreeNodeAdded:
        return QStringLiteral("NotifyTreeNodeAdded");
    case TreeNodeUpdated:
        return QStringLiteral("NotifyTreeNodeUpdated");
    case GoodsListChanged:
        return QStringLiteral("NotifyGoodsListChanged");
    case GoodsDeleted:
        return QStringLiteral("NotifyGoodsDeleted");
    case GoodsMoved:
        return QStringLiteral("NotifyGoodsMoved");
    case IncomeAdded:
        return QStringLiteral("NotifyIncomeAdded");
    case IncomeUpdated:
        return QStringLiteral("NotifyIncomeUpdated");
    case GoodsChanged:
        return QStringLiteral("NotifyGoodsChanged");
    case GoodsListWindowClosed:
        return QStringLiteral("NotifyGoodsListWindowClosed");
    case OrderLinesAdded:
        return QStringLiteral("NotifyOrderLinesAdded");
    case OrderLinesDeleted:
        return QStringLiteral("NotifyOrderLinesDeleted");
    case RecalcLastSaleDate:
        return QStringLiteral("NotifyRecalcLastSaleDate");
    case BasketAdded:
        return QStringLiteral("NotifyBasketAdded");
    case BasketUpdated:
        return QStringLiteral("NotifyBasketUpdated");
    case BasketDeleted:
        return QStringLiteral("NotifyBasketDeleted");
    case BasketWindowClosed:
        return QStringLiteral("NotifyBasketWindowClosed");
    case OrderSheetNamesChanged:
        return QStringLiteral("NotifyOrderSheetNamesChanged");
    case OrderSheetNamesWindowClosed:
        return QStringLiteral("NotifyOrderSheetNamesWindowClosed");
    case ReceiptDeleted:
        return QStringLiteral("NotifyReceiptDeleted");
    case ReceiptsWindowClosed:
        return QStringLiteral("NotifyReceiptsWindowClosed");
    case ReceiptNamesChanged:
        return QStringLiteral("NotifyReceiptNamesChanged");
    case ReceiptGoodsAdded:
        return QStringLiteral("NotifyReceiptGoodsAdded");
    case ReceiptLinesChanged:
        return QStringLiteral("NotifyReceiptLinesChanged");
    case ReceiptPaid:
        return QStringLiteral("NotifyReceiptPaid");
    }
    // A code without a case yields a null QString, which callers can detect with isEmpty().
    return {};
}

} // namespace Notify
