// Placing a selection screen's items in columns and linking them for the
// arrow keys.
#include <cstddef>
#include <vector>

#include "kepos_debug.h"
#include "qeldebugmenu_i.h"
#include "qelevents_i.h"

namespace {

constexpr uint32_t kCellsPerColumn = 19;
constexpr uint32_t kDebugCategory = 0x800000u;

struct Cell {
    QEL_CONTROL *Control;  // null: an empty cell
};

}  // namespace

void QelLinkControlGrid(QEL_SELECTION_SCREEN *Screen, uint32_t ColumnWidth, const uint8_t *Layout)
{
    if (Screen == nullptr || Layout == nullptr) {
        return;
    }
    uint32_t columns = 0;
    for (const uint8_t *pair = Layout; pair[0] != QEL_GRID_END; pair += 2) {
        columns = pair[1] > columns ? pair[1] : columns;
    }
    std::vector<std::vector<Cell>> grid(columns);
    for (const uint8_t *pair = Layout; pair[0] != QEL_GRID_END; pair += 2) {
        if (pair[1] == 0 || grid[pair[1] - 1u].size() >= kCellsPerColumn) {
            continue;
        }
        QEL_CONTROL *control = nullptr;
        if (pair[0] != QEL_GRID_EMPTY) {
            QEL_SELECTION_ITEM *item = QelGetSelectionItem(Screen, pair[0]);
            if (item == nullptr || item->Control == nullptr) {
                KepDebugPrint(kDebugCategory, "Error: Invalid reference to one of the control points!");
                continue;
            }
            control = item->Control;
        }
        grid[pair[1] - 1u].push_back({control});
    }
    // Row by row, column by column: one ring through left and right.
    std::vector<QEL_CONTROL *> ring;
    for (uint32_t row = 0; row < kCellsPerColumn; row++) {
        for (uint32_t k = 0; k < columns; k++) {
            if (row < grid[k].size() && grid[k][row].Control != nullptr) {
                ring.push_back(grid[k][row].Control);
            }
        }
    }
    for (std::size_t i = 0; i < ring.size(); i++) {
        (void)QelLinkControls(ring[i], ring[(i + 1) % ring.size()], false);
    }
    // Each column in place, a ring through up and down.
    for (uint32_t k = 0; k < columns; k++) {
        std::vector<QEL_CONTROL *> column;
        for (uint32_t row = 0; row < grid[k].size(); row++) {
            QEL_CONTROL *control = grid[k][row].Control;
            if (control == nullptr) {
                continue;
            }
            control->Column = static_cast<uint8_t>(Screen->Box.Left + 1 + k * ColumnWidth);
            control->Row = static_cast<uint8_t>(Screen->Box.Top + 1 + row);
            column.push_back(control);
        }
        for (std::size_t i = 0; i < column.size(); i++) {
            (void)QelLinkControls(column[i], column[(i + 1) % column.size()], true);
        }
    }
}
