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
#include "textio/console.h"
#include "textio/report_file.h"

namespace tw {

// Writes the number of distinct keys that `index` found to the report, then
// the count line and a separator to the console. The merged rows use the
// same index, so it is built once for both.
void WriteDistinctCount(Console& console, ReportFile& report, const KeyIndex& index);

}  // namespace tw

#endif  // TALLYWEAVE_MERGE_DISTINCT_COUNT_H_
