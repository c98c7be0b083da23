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

class TexelFeed;

// Claims the next chunk of positions for the calling worker; false once
// every position of the batch has been handed out. A plain function, so
// that the kernels take chunks without the feed's class.
bool nextChunk(TexelFeed& feed, TexelChunk& chunk);
