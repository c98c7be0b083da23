// The fixture of every end-to-end scenario: a private display, a fresh working
// directory and the viewer started in it; all of it goes away afterwards,
// also when the test fails (the directory is then kept for a look).
#pragma once

#include "tests/e2e/ExpectedView.h"
#include "tests/e2e/PrivateDisplay.h"
#include "tests/e2e/ViewerSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class ViewerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the viewer with these arguments and waits for its window.
    void launch(const std::vector<std::string>& args = {});

    // Polls screenshots until the window shows the finished render of `view`.
    testing::AssertionResult shows(const ExpectedView& view, double timeoutSeconds = 120.0);
    // A screenshot once two in a row are the same: the render has finished.
    std::optional<Image> settledScreenshot(double timeoutSeconds = 60.0);
    // Waits for the file to be complete and compares it with `view` once.
    testing::AssertionResult fileShows(const std::string& path, const ExpectedView& view,
                                       double timeoutSeconds = 60.0);
    // Presses "p" until a snapshot shows the finished render of `view`: the
    // way to watch a window that reaches past the screen.
    testing::AssertionResult snapshotShows(const ExpectedView& view, double timeoutSeconds = 120.0);

    ViewerSession& viewer() { return *viewer_; }
    std::string workFile(const std::string& name) const { return workDir_ + "/" + name; }

private:
    std::string rootDir_, workDir_, screenDir_;
    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<ViewerSession> viewer_;
    int snapshots_ = 0; // "p" presses of this run
};

} // namespace e2e
