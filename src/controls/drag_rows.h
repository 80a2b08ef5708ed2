#pragma once

#include <QList>
#include <QString>
#include <functional>

// A copy of one dragged list row: its text and its Data (the goods ID in every list of goods).
struct DraggedRow
{
    QString text;
    int id = 0;
};
using DraggedRows = QList<DraggedRow>;

// A drop receiver: what a drop target hands the copied rows to. Each target owns one;
// without a receiver the target accepts nothing.
class TDragClass_Data
{
public:
    using Receiver = std::function<void(int targetId, const DraggedRows &items)>;
    Receiver OnDropItems;
    bool hasReceiver() const { return bool(OnDropItems); }
};

// The tag of the goods list: the one source whose rows the receipt lines accept.
constexpr int GoodsListTag = 1960;

// A list that rows can be dragged from: the drop target asks it for copies of its selected
// rows and for its Tag (GoodsListTag for the goods list).
class DragRowSource
{
public:
    virtual ~DragRowSource() = default;
    virtual DraggedRows selectedDragRows() const = 0;
    virtual int dragTag() const = 0;
};
