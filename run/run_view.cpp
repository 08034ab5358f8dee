/*
 * Writes the label to column 0 of row KOB1::GridRow in the grid model.
 */
#include "run/run_view.h"

#include "core/kob1.h"

namespace kobrix {

void RunScreen::LabelCurrentRow(const QString& text) { grid.SetText(KOB1::GridRow, 0, text); }

}  // namespace kobrix
