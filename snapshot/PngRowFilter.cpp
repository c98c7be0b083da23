// libpng's default row filter choice: the minimum sum of absolute differences.
#include "snapshot/PngRowFilter.h"

#include <cstdlib>

namespace {

enum Filter : unsigned { none, sub, up, average, paeth, filterCount };

int paethPredictor(int left, int above, int aboveLeft) {
    const int p = left + above - aboveLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - above), pc = std::abs(p - aboveLeft);
    if (pa <= pb && pa <= pc)
        return left;
    return pb <= pc ? above : aboveLeft;
}

// What F predicts a byte to be from its neighbours: left, above and above
// left. A template, so that each filter's loop has no branch on the filter.
template <Filter F> int predicted(int left, int above, int aboveLeft) {
    if (F == sub)
        return left;
    if (F == up)
        return above;
    if (F == average)
        return (left + above) / 2;
    if (F == paeth)
        return paethPredictor(left, above, aboveLeft);
    return 0;
}

// Byte i filtered with F. The first pixel's bytes have no left neighbours,
// which count as zero: the loops below give them a stretch of their own, so
// that the long stretch has no test.
template <Filter F>
unsigned char leadByte(const unsigned char* row, const unsigned char* above, std::size_t i) {
    return static_cast<unsigned char>(row[i] - predicted<F>(0, above[i], 0));
}

template <Filter F>
unsigned char filteredByte(const unsigned char* row, const unsigned char* above, std::size_t i,
                           std::size_t pixelBytes) {
    return static_cast<unsigned char>(
        row[i] - predicted<F>(row[i - pixelBytes], above[i], above[i - pixelBytes]));
}

unsigned magnitude(unsigned char b) { return b < 128 ? b : 256u - b; }

// The row's signed sum under F, given up (as libpng does) once it reaches
// `limit`, which it must stay below to win; checked every so many bytes, so
// that the inner loop stays plain.
template <Filter F>
std::size_t filterSum(const unsigned char* row, const unsigned char* above, std::size_t rowBytes,
                      std::size_t pixelBytes, std::size_t limit) {
    const std::size_t lead = pixelBytes < rowBytes ? pixelBytes : rowBytes;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lead; ++i)
        sum += magnitude(leadByte<F>(row, above, i));
    constexpr std::size_t stretch = 256;
    for (std::size_t start = lead; start < rowBytes && sum < limit; start += stretch) {
        const std::size_t end = rowBytes - start < stretch ? rowBytes : start + stretch;
        for (std::size_t i = start; i < end; ++i)
            sum += magnitude(filteredByte<F>(row, above, i, pixelBytes));
    }
    return sum;
}

template <Filter F>
void filterInto(const unsigned char* row, const unsigned char* above, std::size_t rowBytes,
                std::size_t pixelBytes, unsigned char* out) {
    const std::size_t lead = pixelBytes < rowBytes ? pixelBytes : rowBytes;
    for (std::size_t i = 0; i < lead; ++i)
        out[i] = leadByte<F>(row, above, i);
    for (std::size_t i = lead; i < rowBytes; ++i)
        out[i] = filteredByte<F>(row, above, i, pixelBytes);
}

struct FilterFunctions {
    std::size_t (*sum)(const unsigned char*, const unsigned char*, std::size_t, std::size_t,
                       std::size_t);
    void (*into)(const unsigned char*, const unsigned char*, std::size_t, std::size_t,
                 unsigned char*);
};

template <Filter F> constexpr FilterFunctions functionsOf() {
    return {filterSum<F>, filterInto<F>};
}

constexpr FilterFunctions filterFunctions[filterCount] = {functionsOf<none>(), functionsOf<sub>(),
                                                          functionsOf<up>(), functionsOf<average>(),
                                                          functionsOf<paeth>()};

} // namespace

unsigned allowedPngFilters(int width, int height) {
    unsigned allowed = (1u << filterCount) - 1;
    if (height == 1)
        allowed &= ~((1u << up) | (1u << average) | (1u << paeth));
    if (width == 1)
        allowed &= ~((1u << sub) | (1u << average) | (1u << paeth));
    return allowed;
}

void filterPngRow(const unsigned char* row, const unsigned char* above, std::size_t rowBytes,
                  std::size_t pixelBytes, unsigned allowed, unsigned char* out) {
    std::size_t best = static_cast<std::size_t>(-1);
    unsigned bestFilter = filterCount;
    for (unsigned f = none; f < filterCount; ++f) {
        if (!(allowed & (1u << f)))
            continue;
        const std::size_t sum = filterFunctions[f].sum(row, above, rowBytes, pixelBytes, best);
        if (bestFilter == filterCount || sum < best) {
            best = sum;
            bestFilter = f;
        }
    }
    out[0] = static_cast<unsigned char>(bestFilter);
    filterFunctions[bestFilter].into(row, above, rowBytes, pixelBytes, out + 1);
}
