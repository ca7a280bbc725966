/*
 * Both functions have empty bodies: they change and write nothing.
 */
#include "merge/merge_stage.h"

namespace tw {

void WriteDistinctCount(const RecordStore&, const RunCounters&, TextIo&) {}

void WriteMergedTable(RecordStore&, RunCounters&, TextIo&) {}

}  // namespace tw
