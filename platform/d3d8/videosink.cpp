/*
 * Stores the active sink atomically; the release store and acquire load make a sink's setup
 * visible to readers.
 */
#include "platform/d3d8/videosink.h"

#include <atomic>

namespace port {
namespace {
std::atomic<VideoSink*> activeSink{nullptr};
} // namespace

VideoSink* videoSink() { return activeSink.load(std::memory_order_acquire); }

void setVideoSink(VideoSink* sink) { activeSink.store(sink, std::memory_order_release); }

} // namespace port
