#pragma once
// The list windows' shared routines: the quick search behind "模糊查询", running a
// statement on a query, and the grid export behind "导出". The main window's methods
// of the same names call these.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class DBGridEh;
namespace db {
class Query;
}

namespace GridRoutines {

using Params = std::vector<std::pair<QString, QVariant>>;

// Trims blanks and control characters (every character up to U+0020) at both ends;
// other white space, such as the ideographic space, stays.
QString trimBlanks(const QString& text);
// A LIKE pattern that finds text anywhere: "%" + text + "%", with %, _ and the escape
// character itself escaped so they match only themselves. Use with likeEscape().
QString containsPattern(const QString& text);
// The escape clause that goes with containsPattern(): " ESCAPE '\'".
QString likeEscape();

// Rewrites query as: every column of table where the first column, or any further
// column that is not blank, contains the trimmed text. Table and columns are the
// program's names and must exist in the schema; the text is a bound value. Opens the
// query. A name the table does not have, or a failing open, shows the database's
// message and leaves the query closed; false then.
bool likesearch(db::Query* query, const QString& table, const QString& text, const QString& col1,
                const QString& col2 = {}, const QString& col3 = {}, const QString& col4 = {}, const QString& col5 = {},
                const QString& col6 = {});

// Closes query, clears its statement and parameters, sets sql with the given bound
// values and opens it. Throws db::Error when it cannot be opened.
void OpenData(db::Query* query, const QString& sql, const Params& params = {});

// The export of a grid's rows to a file the user chooses (five formats).
bool ExportGrid(const DBGridEh& grid, const QString& proposedName);

} // namespace GridRoutines
