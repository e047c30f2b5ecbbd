// The numbered window messages through which workers and screens report to
// the main window, and the seam through which portable code posts them.
#pragma once

#include <cstdint>
#include <functional>

namespace tansy {

enum MainMessage : unsigned {
    MsgBusyStarted = 1924,
    MsgDeviceSearchStarted = 1925,
    MsgDeviceFoundSync = 1926, // sent and waited for
    MsgDeviceFound = 1927,
    MsgCopyFinished = 1928, // parameter 1 success, -1 failure
    MsgCopyingFiles = 1929,
    MsgInstallStarted = 2010,
    MsgInstallFinished = 2011, // parameter 1 success, 0 failure
    MsgNoDevice = 2013,
    MsgNoInterpreter = 2014,
    MsgNoMainProgram = 2015,
    MsgAnalysisDone = 2016,
    MsgBuildDone = 2017,
    MsgListReady = 2018,
    MsgSelectionChanged = 2019,
    MsgChecksDone = 2020,
    MsgRedraw = 2021,
    MsgCloseWindow = 2022,
    MsgReleaseWorker = 2023,
};

// Where posted and sent messages go. The main window installs one that posts
// to itself; native tests install one that records.
struct MessageTarget {
    std::function<void(unsigned message, intptr_t param)> post;
    std::function<intptr_t(unsigned message, intptr_t param)> send;
};

void setMessageTarget(MessageTarget target);
void postToMain(unsigned message, intptr_t param = 0);
// Delivered synchronously: returns the main window's answer (0 without a target).
intptr_t sendToMain(unsigned message, intptr_t param = 0);

} // namespace tansy
