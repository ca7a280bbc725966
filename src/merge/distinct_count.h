// The distinct-examinee count, the opening of the merge stage.
//
// An examinee is one matching key: a name together with an individual code,
// byte for byte as stored. The totals before the count tally records, so an
// examinee who sat several examinations is counted once per table there;
// this count takes every examinee once, whatever the exam numbers, scores
// or tables of the records.
#ifndef TALLYWEAVE_MERGE_DISTINCT_COUNT_H_
#define TALLYWEAVE_MERGE_DISTINCT_COUNT_H_

#include "merge/key_index.h"
#include "tables/record_store.h"
#include "textio/text_io.h"

namespace tw {

// Counts the distinct keys among the counters.ntotal records of `store` and
// writes the count line to the report, then the count line and a separator
// to the console. `index` is working storage; the store is not changed.
void WriteDistinctCount(const RecordStore& store, const RunCounters& counters, KeyIndex& index,
                        TextIo& io);

}  // namespace tw

#endif  // TALLYWEAVE_MERGE_DISTINCT_COUNT_H_
