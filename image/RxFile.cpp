/*
 * Byte output goes through Write, succeeding only when exactly one item is written.
 */
#include "image/RxFile.h"

RxFile::~RxFile() = default;

bool RxFile::PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
