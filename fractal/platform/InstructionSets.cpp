// The instruction sets the evaluators run, each with its kernels, in one table read once.
#include "fractal/platform/InstructionSets.h"

#include "fractal/platform/CpuFeatures.h"

namespace {

// Stands in for a processor check in rows that need none, so runsHere can be called on every row.
bool always() { return true; }

// Slowest first. SSE2 is part of x86-64 itself.
const InstructionSetEntry table[] = {
    {InstructionSet::scalar, "scalar", always, runScalarKernel, deepLaneStepsScalar},
#if defined(FRACTAL_X86_KERNELS)
    {InstructionSet::sse2, "sse2", always, runSse2Kernel, deepLaneStepsSse2},
    {InstructionSet::avx2, "avx2", cpuRunsAvx2, runAvx2Kernel, deepLaneStepsAvx2},
    {InstructionSet::avx512, "avx512", cpuRunsAvx512, runAvx512Kernel, deepLaneStepsAvx512},
#endif
};

// Null for a set without a row, such as avx2 when FRACTAL_X86_KERNELS is undefined, so callers
// check the result or pass only a runnable set.
const InstructionSetEntry* entryOf(InstructionSet isa) {
    for (const InstructionSetEntry& entry : table)
        if (entry.isa == isa)
            return &entry;
    return nullptr;
}

// The processor is asked once, on first use.
const std::vector<InstructionSet>& runnable() {
    static const std::vector<InstructionSet> sets = [] {
        std::vector<InstructionSet> found;
        // Keeps the table's order, which makes the last entry the fastest.
        for (const InstructionSetEntry& entry : table)
            if (entry.runsHere())
                found.push_back(entry.isa);
        return found;
    }();
    return sets;
}

} // namespace

bool instructionSetSupported(InstructionSet isa) {
    for (InstructionSet supported : runnable())
        if (supported == isa)
            return true;
    return false;
}

// The list is never empty, since the scalar row always passes.
InstructionSet bestInstructionSet() { return runnable().back(); }

const char* instructionSetName(InstructionSet isa) {
    const InstructionSetEntry* entry = entryOf(isa);
    return entry != nullptr ? entry->name : "?";
}

std::vector<InstructionSet> supportedInstructionSets() { return runnable(); }

InstructionSet runnableInstructionSet(InstructionSet requested) {
    // With avx512 requested on a processor that runs up to avx2, this gives avx2.
    return instructionSetSupported(requested) ? requested : bestInstructionSet();
}

const InstructionSetEntry& instructionSetEntry(InstructionSet isa) {
    // The set was replaced by a runnable one first, and those come from the table, so entryOf
    // finds a row to dereference.
    return *entryOf(runnableInstructionSet(isa));
}
