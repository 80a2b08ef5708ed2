#pragma once

#include <QString>

// The settings of the program: the one key and every value name, in one place.
namespace Settings {

inline const QString Root = QStringLiteral("HKEY_USERS");
inline const QString Key = QStringLiteral(".Default\\SOFTWARE\\Kelmar\\Tarvin");

// Text values (empty when absent).
inline const QString DataBase = QStringLiteral("DataBase");
inline const QString DSN = QStringLiteral("DSN");
inline const QString Provider = QStringLiteral("Provider");
inline const QString TarvinPassword = QStringLiteral("TarvinPassword");
inline const QString InitialDirSave = QStringLiteral("InitialDirSave");
inline const QString TreeTableName = QStringLiteral("TreeTableName");
inline const QString NamedField = QStringLiteral("NamedField");
inline const QString IDField = QStringLiteral("IDField");
inline const QString PIDField = QStringLiteral("PIDField");
inline const QString TreeOrderBy = QStringLiteral("TreeOrderBy");
inline const QString TreeGroupBy = QStringLiteral("TreeGroupBy");
inline const QString TreeNodeOrderBy = QStringLiteral("TreeNodeOrderBy");
inline const QString TreeNodeGroupBy = QStringLiteral("TreeNodeGroupBy");
// The remainder at or below which the order sheet window suggests an article for reordering. Kept
// as text, since 0 is a threshold of its own and a whole-number value reads 0 when absent.
inline const QString ReorderThreshold = QStringLiteral("ReorderThreshold");
// Where the daily copies of a SQLite database go; empty: the folder "backups" beside the database.
inline const QString BackupFolder = QStringLiteral("BackupFolder");

// Column widths the user set in the list windows: one text value per list, named after the list,
// with a width for each column in the units of the list's own widths (empty: the column as given).
inline const QString ColumnWidthsKey = QStringLiteral(".Default\\SOFTWARE\\Kelmar\\Tarvin\\ColumnWidths");

// Whole-number values (0 when absent; callers apply their own start values).
inline const QString PreviewPercent = QStringLiteral("PreviewPercent");
inline const QString LastOrderList = QStringLiteral("LastOrderList");

// Start values that callers apply to a read 0 or empty text.
constexpr int PreviewPercentDefault = 100;
constexpr int PreviewPercentMin = 70;
constexpr int PreviewPercentMax = 200;
constexpr int ReorderThresholdDefault = 1;

} // namespace Settings
