#include "link/serial_frame_assembly.h"

#include "decode/conversion_error.h"
#include "decode/frame_layout.h"

#include <algorithm>

namespace fl = frame_layout;

void SerialFrameAssembly::receiveHexPairs(const char* data, int size, const ByteArrivals& arrivals)
{
    if (!data)
        return;
    std::size_t batch = 0;
    int batchEnd = arrivals.batches.empty() ? size : arrivals.batches.front().bytes;
    for (int i = 0; i < size; ++i) {
        while (i >= batchEnd && batch + 1 < arrivals.batches.size())
            batchEnd += arrivals.batches[++batch].bytes;
        const auto byte = static_cast<unsigned char>(data[i]);
        if (pendingSize_ < kHexPairBound) {
            pending_[pendingSize_++] = QLatin1Char(fl::kHexDigits[byte >> 4]);
            pending_[pendingSize_++] = QLatin1Char(fl::kHexDigits[byte & 0x0F]);
        }
        if (byte != fl::kCarriageReturn)
            continue;
        // The group's first byte is the line feed after the previous frame; the frame text is
        // the sign through the carriage return. A group longer than the bound is cut, but its
        // 14th byte is never a carriage return, so it is rejected as the whole group would be.
        // Copied into the frame text's own room, which a frame as long as the last one reuses.
        const QStringView group = QStringView(pending_, pendingSize_).mid(fl::highDigitAt(1), fl::highDigitAt(fl::kCarriageReturnByte + 1));
        frameText_.resize(group.size());
        std::copy(group.begin(), group.end(), frameText_.data());
        frameArrivedAt_ = arrivals.batches.empty() ? QDateTime() : arrivals.batches[batch].at;
        pendingSize_ = 0;
        if (fl::isAcceptedSerialFrame(frameText_))
            frameEnded();
    }
}

void SerialFrameAssembly::receiveNibbles(const char* data, int size)
{
    if (!data)
        return;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (pendingSize_ < kNibbleBound)
            pending_[pendingSize_++] = QLatin1Char(fl::kHexDigits[byte & 0x0F]);
        if ((byte >> 4) == fl::kNibbleFrameEnd) {
            frameText_ = QString(pending_, pendingSize_);
            pendingSize_ = 0;
        }
    }
}

void SerialFrameAssembly::frameEnded()
{
    if (!onFrame_)
        return;
    try {
        onFrame_(frameText_);
    } catch (const ConversionError& e) {
        ++badFrames_;
        lastError_ = QString::fromStdString(e.what());
    }
}
