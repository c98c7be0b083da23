// Consecutive positions of a batch, as a worker claims them from its TexelFeed.
#pragma once

// Files compiled for different instruction sets include this: a plain
// struct only, no inline function that one of them could emit for all.

// Positions first .. first + count - 1 of a batch, given by their columns
// and rows.
struct TexelChunk {
    const double* columns;
    const double* rows;
    int first;
    int count;
};
