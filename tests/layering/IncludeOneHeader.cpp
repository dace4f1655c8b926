// Compiled only by the layering check: includes the header that the check's target names.
#include TB_LAYERING_HEADER
