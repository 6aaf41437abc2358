#include "media/src/media/contract/CC_CallStreamInfo.h"

#include <sstream>

namespace nuv {
namespace ecc {

namespace {

template <typename T>
bool readIf(bool available, T field, T& value) {
  if (available) value = field;
  return available;
}

// One ", Label=value" item of the stream's text; "n/a" stands for a figure the getter did not
// give.
void formatStatistic(std::ostream& stream, bool valid, int value, const char* label) {
  stream << label;
  if (valid) stream << value; else stream << "n/a";
}

void formatStatistic(std::ostream& stream, bool valid, float value, const char* label) {
  stream << label;
  if (valid) stream << value; else stream << "n/a";
}

void formatStatistic(std::ostream& stream, bool valid, const std::string& value,
                     const char* label) {
  stream << label << (valid ? value : "n/a");
}

const char* kindName(StreamType type) {
  switch (type) {
    case Audio: return "Audio Stream";
    case Video: return "Video Stream";
    case Presentation: return "Presentation Stream";
    case BFCP: return "BFCP Stream";
  }
  return "Unknown Stream";
}

}  // namespace

bool CC_CallStreamInfo::getStatsSentPackets(int& v) const {
  return readIf(txAvailable(), sentPackets_, v);
}
bool CC_CallStreamInfo::getStatsTransmitPacketsReceived(int& v) const {
  return readIf(txAvailable(), transmitPacketsReceived_, v);
}
bool CC_CallStreamInfo::getStatsTransmitPacketsLost(int& v) const {
  return readIf(txAvailable(), transmitPacketsLost_, v);
}
bool CC_CallStreamInfo::getStatsTransmitPercentLost(float& v) const {
  return readIf(txAvailable(), transmitPercentLost_, v);
}
bool CC_CallStreamInfo::getStatsTransmitCumPercentLost(float& v) const {
  return readIf(txAvailable(), transmitCumPercentLost_, v);
}
bool CC_CallStreamInfo::getStatsTransmitBitrate(int& v) const {
  return readIf(txAvailable(), transmitBitrate_, v);
}
bool CC_CallStreamInfo::getStatsTransmitJitter(int& v) const {
  return readIf(txAvailable(), transmitJitter_, v);
}
bool CC_CallStreamInfo::getStatsTransmitRoundTrip(int& v) const {
  return readIf(txAvailable(), transmitRoundTrip_, v);
}
bool CC_CallStreamInfo::getStatsTransmitFrameWidth(int& v) const {
  return readIf(txAvailable(), transmitFrameWidth_, v);
}
bool CC_CallStreamInfo::getStatsTransmitFrameHeight(int& v) const {
  return readIf(txAvailable(), transmitFrameHeight_, v);
}
bool CC_CallStreamInfo::getStatsTransmittedFramesPerSecond(float& v) const {
  return readIf(txAvailable(), transmittedFramesPerSecond_, v);
}
bool CC_CallStreamInfo::getStatsReceivedPackets(int& v) const {
  return readIf(rxAvailable(), receivedPackets_, v);
}
bool CC_CallStreamInfo::getStatsReceivePacketsLost(int& v) const {
  return readIf(rxAvailable(), receivePacketsLost_, v);
}
bool CC_CallStreamInfo::getStatsReceivePercentLost(float& v) const {
  return readIf(rxAvailable(), receivePercentLost_, v);
}
bool CC_CallStreamInfo::getStatsReceiveCumPercentLost(float& v) const {
  return readIf(rxAvailable(), receiveCumPercentLost_, v);
}
bool CC_CallStreamInfo::getStatsReceiveBitrate(int& v) const {
  return readIf(rxAvailable(), receiveBitrate_, v);
}
bool CC_CallStreamInfo::getStatsReceiveJitter(int& v) const {
  return readIf(rxAvailable(), receiveJitter_, v);
}
bool CC_CallStreamInfo::getStatsReceiveFrameWidth(int& v) const {
  return readIf(rxAvailable(), receiveFrameWidth_, v);
}
bool CC_CallStreamInfo::getStatsReceiveFrameHeight(int& v) const {
  return readIf(rxAvailable(), receiveFrameHeight_, v);
}
bool CC_CallStreamInfo::getStatsReceivedFramesPerSecond(float& v) const {
  return readIf(rxAvailable(), receivedFramesPerSecond_, v);
}

std::string CC_CallStreamInfo::toString() const {
  std::ostringstream out;
  out << kindName(streamType_);
  formatStatistic(out, true, MediaState::toString(txState_), ": TxState=");
  formatStatistic(out, true, MediaError::toString(txError_), ", TxErrorCode=");
  formatStatistic(out, true, MediaState::toString(rxState_), ", RxState=");
  formatStatistic(out, true, MediaError::toString(rxError_), ", RxErrorCode=");

  typedef bool (CC_CallStreamInfo::*IntGetter)(int&) const;
  typedef bool (CC_CallStreamInfo::*FloatGetter)(float&) const;
  static const struct {
    IntGetter getter;
    const char* label;
  } kInts[] = {
      {&CC_CallStreamInfo::getStatsSentPackets, ", SentPackets="},
      {&CC_CallStreamInfo::getStatsTransmitPacketsReceived, ", TransmitPacketsReceived="},
      {&CC_CallStreamInfo::getStatsTransmitPacketsLost, ", TransmitPacketsLost="},
      {&CC_CallStreamInfo::getStatsTransmitBitrate, ", TransmitBitrate="},
      {&CC_CallStreamInfo::getStatsTransmitJitter, ", TransmitJitter="},
      {&CC_CallStreamInfo::getStatsTransmitRoundTrip, ", TransmitRoundTrip="},
      {&CC_CallStreamInfo::getStatsReceivedPackets, ", ReceivedPackets="},
      {&CC_CallStreamInfo::getStatsReceivePacketsLost, ", ReceivePacketsLost="},
      {&CC_CallStreamInfo::getStatsReceiveBitrate, ", ReceiveBitrate="},
      {&CC_CallStreamInfo::getStatsReceiveJitter, ", ReceiveJitter="},
  };
  static const struct {
    FloatGetter getter;
    const char* label;
  } kFloats[] = {
      {&CC_CallStreamInfo::getStatsTransmitPercentLost, ", TransmitPercentLost="},
      {&CC_CallStreamInfo::getStatsTransmitCumPercentLost, ", TransmitCumPercentLost="},
      {&CC_CallStreamInfo::getStatsReceivePercentLost, ", ReceivePercentLost="},
      {&CC_CallStreamInfo::getStatsReceiveCumPercentLost, ", ReceiveCumPercentLost="},
  };
  for (const auto& item : kInts) {
    int value = 0;
    const bool valid = (this->*item.getter)(value);
    formatStatistic(out, valid, value, item.label);
  }
  for (const auto& item : kFloats) {
    float value = 0;
    const bool valid = (this->*item.getter)(value);
    formatStatistic(out, valid, value, item.label);
  }
  if (streamType_ == Video || streamType_ == Presentation) {
    // The frame sizes come from resolution changes, not from samples: always printed.
    formatStatistic(out, true, transmitFrameWidth_, ", TransmitFrameWidth=");
    formatStatistic(out, true, transmitFrameHeight_, ", TransmitFrameHeight=");
    formatStatistic(out, true, receiveFrameWidth_, ", ReceiveFrameWidth=");
    formatStatistic(out, true, receiveFrameHeight_, ", ReceiveFrameHeight=");
    float fps = 0;
    bool valid = getStatsTransmittedFramesPerSecond(fps);
    formatStatistic(out, valid, fps, ", TransmittedFramesPerSecond=");
    valid = getStatsReceivedFramesPerSecond(fps);
    formatStatistic(out, valid, fps, ", ReceivedFramesPerSecond=");
  }
  return out.str();
}

void CC_CallStreamInfo::allocate(int groupId, int streamId, StreamType type, int localPort) {
  streamId_ = streamId;
  streamType_ = type;
  groupId_ = groupId;
  localPort_ = localPort;
  txState_ = MediaState::ALLOCATED;
  rxState_ = MediaState::ALLOCATED;
}

void CC_CallStreamInfo::setTxState(MediaState::MediaStateType state,
                                   MediaError::MediaErrorCode error) {
  txState_ = state;
  txError_ = error;
}

void CC_CallStreamInfo::setRxState(MediaState::MediaStateType state,
                                   MediaError::MediaErrorCode error) {
  rxState_ = state;
  rxError_ = error;
}

void CC_CallStreamInfo::setStatistics(const CC_CallStreamStatistics& s) {
  statsValid_ = true;
  receivedPackets_ = s.receivedPackets;
  receivePacketsLost_ = s.receivePacketsLost;
  receivePercentLost_ = s.receivePercentLost;
  receiveCumPercentLost_ = s.receiveCumPercentLost;
  receiveBitrate_ = s.receiveBitrate;
  receiveJitter_ = s.receiveJitter;
  sentPackets_ = s.sentPackets;
  transmitPacketsReceived_ = s.transmitPacketsReceived;
  transmitPacketsLost_ = s.transmitPacketsLost;
  transmitPercentLost_ = s.transmitPercentLost;
  transmitCumPercentLost_ = s.transmitCumPercentLost;
  transmitBitrate_ = s.transmitBitrate;
  transmitJitter_ = s.transmitJitter;
  transmitRoundTrip_ = s.transmitRoundTrip;
  transmittedFramesPerSecond_ = s.transmittedFramesPerSecond;
  receivedFramesPerSecond_ = s.receivedFramesPerSecond;
}

bool CC_CallStreamInfo::setTxResolution(int width, int height) {
  const bool changed = width != transmitFrameWidth_ || height != transmitFrameHeight_;
  transmitFrameWidth_ = width;
  transmitFrameHeight_ = height;
  return changed;
}

bool CC_CallStreamInfo::setRxResolution(int width, int height) {
  const bool changed = width != receiveFrameWidth_ || height != receiveFrameHeight_;
  receiveFrameWidth_ = width;
  receiveFrameHeight_ = height;
  return changed;
}

}  // namespace ecc
}  // namespace nuv
