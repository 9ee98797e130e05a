#pragma once

// What reading one row of the store came to. A failed read (no open file, a damaged page, an
// I/O error) is never a missing row: a caller that took it for one would act on rows that are
// there but could not be read.

namespace kw {

enum class RowRead { Found, Missing, Failed };

} // namespace kw
