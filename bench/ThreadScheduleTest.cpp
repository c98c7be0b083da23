// The thread replay's simulation on hand-made work whose makespan is worked out by hand.
#include "bench/ThreadSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `rows` rows of `pieces` pieces of `piece` seconds, the encoder's thread
// taking `copy` seconds a row; bands of `bandRows` rows, each compressed in
// `compress` seconds; libpng taking 0.75 s a row.
RenderWork uniformWork(int rows, int pieces, double piece, double copy, int bandRows,
                       double compress) {
    RenderWork work;
    work.rowPieces.assign(static_cast<size_t>(rows),
                          std::vector<double>(static_cast<size_t>(pieces), piece));
    work.rowCopy.assign(static_cast<size_t>(rows), copy);
    work.rowLibpng.assign(static_cast<size_t>(rows), 0.75);
    work.bandRows = bandRows;
    const size_t bands = static_cast<size_t>((rows + bandRows - 1) / bandRows);
    work.bandCompress.assign(bands, compress);
    return work;
}

HandOut handOut(int threads, int cores, int sliceRows, int held, bool helps,
                PngWriting png = PngWriting::bands) {
    HandOut h;
    h.threads = threads;
    h.cores = cores;
    h.sliceRows = sliceRows;
    h.slicesHeld = held;
    h.poolThreads = threads > 1 ? threads - 1 : 1;
    h.encoderHelps = helps;
    h.png = png;
    return h;
}

// With one core nothing overlaps, and the core is never idle while work
// is left: whoever shares it out, the makespan is the sum of all pieces.
TEST(ThreadSchedule, OneCoreRunsAllTheWorkInTurn) {
    const RenderWork work = uniformWork(4, 2, 1.0, 0.5, 2, 1.0);
    struct Case {
        const char* name;
        HandOut h;
        double sum;
    };
    const Case cases[] = {
        {"one thread, bands", handOut(1, 1, 1, 2, false), 8 + 2 + 2},
        {"one thread, libpng", handOut(1, 1, 1, 2, false, PngWriting::libpng), 8 + 2 + 3},
        {"three threads, helping, bands", handOut(3, 1, 1, 2, true), 8 + 2 + 2},
        {"four threads, libpng", handOut(4, 1, 2, 8, true, PngWriting::libpng), 8 + 2 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Replayed r = replayRender(work, c.h);
        EXPECT_DOUBLE_EQ(r.makespan, c.sum);
        EXPECT_DOUBLE_EQ(r.ideal, c.sum);
    }
}

// One slice of twelve one-second pieces for the pool's three threads.
TEST(ThreadSchedule, PiecesShareTheCoresEvenly) {
    const RenderWork work = uniformWork(2, 6, 1.0, 0.0, 2, 0.0);
    const struct {
        int cores;
        double makespan;
    } cases[] = {{1, 12.0}, {2, 6.0}, {3, 4.0}, {4, 4.0}, {16, 4.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("cores " + std::to_string(c.cores));
        const Replayed r = replayRender(work, handOut(4, c.cores, 2, 2, false));
        EXPECT_DOUBLE_EQ(r.makespan, c.makespan);
        EXPECT_DOUBLE_EQ(r.ideal, c.cores < 4 ? c.makespan : 3.0);
    }
}

// One slice: a five-second piece and six of one second on three threads.
// Claimed first, the long piece runs beside all the others; claimed last,
// it starts only when they are done.
TEST(ThreadSchedule, ALongPieceBoundsTheMakespan) {
    const struct {
        const char* name;
        size_t longAt;
        double makespan;
    } cases[] = {{"claimed first", 0, 5.0}, {"claimed last", 6, 7.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderWork work = uniformWork(1, 7, 1.0, 0.0, 1, 0.0);
        work.rowPieces[0][c.longAt] = 5.0;
        const Replayed r = replayRender(work, handOut(4, 4, 1, 2, false));
        EXPECT_DOUBLE_EQ(r.makespan, c.makespan);
        EXPECT_DOUBLE_EQ(r.ideal, 5.0);
    }
}

// Six one-row slices of three one-second pieces: one second on the pool's
// three threads, three on the encoder's alone, which takes slice 0 before
// the pool starts. With two slices held, the pool finishes slice 1 and then
// waits for slice 0's buffer, and the encoder keeps finding the next slice
// unclaimed: it evaluates slices 0, 3 and 5, and the render takes 10.8 s.
// With every slice held, the pool evaluates 1 to 5 while the encoder is
// on slice 0, and the render ends when slice 5 does, plus its row's copy.
TEST(ThreadSchedule, HeldSlicesStallThePoolBehindTheHelpingEncoder) {
    const RenderWork work = uniformWork(6, 3, 1.0, 0.3, 6, 0.0);
    const struct {
        int held;
        double makespan;
        int helped;
    } cases[] = {{2, 10.8, 3}, {8, 5.3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.held));
        const Replayed r = replayRender(work, handOut(4, 4, 1, c.held, true));
        EXPECT_NEAR(r.makespan, c.makespan, 1e-9);
        EXPECT_EQ(r.helpedSlices, c.helped);
    }
}

// One thread and two cores: the thread that runs ahead evaluates while the
// encoder's thread copies and compresses each band in place (band 0 from
// 4.5 to 5.5 s, when slice 2 is half done).
TEST(ThreadSchedule, OneThreadOverlapsEvaluationWithEncoding) {
    const RenderWork work = uniformWork(4, 2, 1.0, 0.5, 2, 1.0);
    EXPECT_DOUBLE_EQ(replayRender(work, handOut(1, 2, 1, 2, false)).makespan, 9.5);
}

// Seven bands of one row on two task threads, band 0 taking ten seconds:
// once four bands are in flight the encoder's thread waits for band 0
// before it pulls row 4, though the other task thread has been idle since
// 3 s; bands 4 to 6 then take two seconds more on the two.
TEST(ThreadSchedule, TheEncoderWaitsForTheOldestOfTwoBandsAThread) {
    RenderWork work = uniformWork(7, 1, 0.0, 0.0, 1, 1.0);
    work.bandCompress[0] = 10.0;
    const Replayed r = replayRender(work, handOut(2, 4, 1, 8, false));
    EXPECT_DOUBLE_EQ(r.makespan, 12.0);
    EXPECT_DOUBLE_EQ(r.ideal, 10.0);
}

// The encoder's thread asks for slice 0 before the thread that runs ahead
// has started: where it helps, it takes the slice, and alone.
TEST(ThreadSchedule, TheEncodersThreadTakesSliceZeroFirst) {
    const RenderWork work = uniformWork(1, 3, 1.0, 0.0, 1, 0.0);
    const struct {
        bool helps;
        double makespan;
        int helped;
    } cases[] = {{true, 3.0, 1}, {false, 1.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helps ? "helping" : "waiting");
        const Replayed r = replayRender(work, handOut(4, 4, 1, 2, c.helps));
        EXPECT_DOUBLE_EQ(r.makespan, c.makespan);
        EXPECT_EQ(r.helpedSlices, c.helped);
    }
}

// One slice of two one-second pieces on the pool's two threads, then a
// band of one second. On one core, each pool thread out of work spins
// half a second on it before it sleeps, the first while the other still
// has its piece to run; with a core each, nobody waits for a spinner.
TEST(ThreadSchedule, SpinningPoolThreadsHoldTheirCores) {
    const RenderWork work = uniformWork(1, 2, 1.0, 0.0, 1, 1.0);
    const struct {
        int cores;
        double spin;
        double makespan;
    } cases[] = {{1, 0.0, 3.0}, {1, 0.5, 4.0}, {4, 0.5, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("cores " + std::to_string(c.cores) + ", spin " + std::to_string(c.spin));
        HandOut h = handOut(2, c.cores, 1, 2, false);
        h.poolThreads = 2;
        h.spin = c.spin;
        EXPECT_DOUBLE_EQ(replayRender(work, h).makespan, c.makespan);
    }
}

TEST(ThreadSchedule, RefusesBandsThatDoNotCoverTheImage) {
    RenderWork work = uniformWork(6, 1, 1.0, 0.0, 2, 1.0);
    work.bandCompress.pop_back();
    EXPECT_THROW(replayRender(work, handOut(2, 2, 1, 2, false)), std::invalid_argument);
}

} // namespace
