// The merge stage: the distinct-examinee count and the merged table.
#ifndef TALLYWEAVE_MERGE_MERGE_STAGE_H_
#define TALLYWEAVE_MERGE_MERGE_STAGE_H_

#include "tables/record_store.h"
#include "textio/text_io.h"

namespace tw {

// Counts the distinct examinees (name and individual code) among the
// counters.ntotal records and writes the count to the report and the console.
void WriteDistinctCount(const RecordStore& store, const RunCounters& counters, TextIo& io);

// Writes the column header line and one merged row per examinee to the
// report, consuming the store. Ends the run on an examinee with more than
// four records.
void WriteMergedTable(RecordStore& store, RunCounters& counters, TextIo& io);

}  // namespace tw

#endif  // TALLYWEAVE_MERGE_MERGE_STAGE_H_
