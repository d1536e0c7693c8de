#include "core/frames/ListStep.h"

#include "core/frames/ListWindow.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"

#include <algorithm>

namespace ListStep {

bool step(ListWindow& list, int delta) {
    db::Query& cursor = *list.ADOQuery1;
    const DBGridEh& grid = *list.DBGrideh1;
    if (!cursor.Active() || cursor.IsEmpty())
        return false;
    const int rows = grid.rowCount();
    const int current = std::min(cursor.RecNo(), cursor.RecordCount() - 1);
    // The shown place of the cursor's row: the grid's current row when it shows that
    // row, else found among the shown rows.
    int shown = grid.currentRow();
    if (shown < 0 || shown >= rows || grid.sourceRow(shown) != current) {
        shown = -1;
        for (int r = 0; r < rows && shown < 0; ++r)
            if (grid.sourceRow(r) == current)
                shown = r;
    }
    if (shown < 0)
        return false;
    const int target = shown + delta;
    if (target < 0 || target >= rows)
        return false;
    cursor.setRecNo(grid.sourceRow(target));
    return true;
}

} // namespace ListStep
