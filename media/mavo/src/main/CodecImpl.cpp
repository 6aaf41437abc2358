/*
 * Creates codec objects, each wrapping its own copy of a codec taken from one shared media
 * endpoint. A public creator converts the payload type to int and calls the creator of the
 * implementation class, which gets the library codec from createImpl() and wraps it;
 * Codec::create() picks the public creator by codec type. A payload type of 4294967295 becomes -1
 * on the way and means "use the default". The endpoint is built once and serves only as a
 * template, so one codec's settings do not reach another.
 */
#include "media/mavo/src/main/CodecImpl.h"

#include <mutex>
#include <new>

#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/CodecImpl";
// As an int this is -1, the one negative value that createImpl() accepts.
constexpr unsigned kNoPayloadType = 0xFFFFFFFFu;

// Guards the building of gEndpoint. Read the pointer only through sharedEndpoint(), which passes
// this flag first; a direct read could come before the endpoint exists.
std::once_flag gEndpointOnce;
RefPtr<Zel::MediaEndpoint> gEndpoint;

// Both G.722.1 kinds share one library id, so the id alone cannot tell their bitrates apart. Every
// type not listed falls to H.264, which is why createImpl() checks the range before calling this.
Zel::CodecId libraryId(CodecType type) {
  switch (type) {
    case CODEC_TYPE_PCMA: return Zel::CODEC_ID_PCMA;
    case CODEC_TYPE_PCMU: return Zel::CODEC_ID_PCMU;
    case CODEC_TYPE_G722: return Zel::CODEC_ID_G722;
    case CODEC_TYPE_G7221_24K:
    case CODEC_TYPE_G7221_32K: return Zel::CODEC_ID_G7221;
    case CODEC_TYPE_G729A: return Zel::CODEC_ID_G729A;
    default: return Zel::CODEC_ID_H264;
  }
}

// The shape of the four simple kinds' implementation creators; `defaultPt` < 0: the payload
// type is left as the library's descriptor codec carries it.
template <class Impl>
SharedPtr<Impl> createSimple(CodecType type, int payloadType, int defaultPt, MAVOError* error, const char* function,
                             int level) {
  // At level 5 the payload type is printed unsigned, so -1 shows as 4294967295; at other levels it
  // shows as -1.
  ScopedLog scopedLog_(function, kFile, __LINE__, level, error, level == 5 ? "payloadType=%u" : "payloadType=%d",
                       payloadType);
  // The range and type checks happen in this call, which also fills `error`; a null result is
  // therefore only traced and passed on.
  RefPtr<Zel::Codec> lib = CodecImpl::createImpl(type, payloadType, error);
  if (!lib) {
    scopedLog_.logReturn(2, function, kFile, __LINE__, static_cast<const void*>(nullptr), "failure, impl is null");
    return SharedPtr<Impl>();
  }
  Impl* impl = new (std::nothrow) Impl(lib);
  if (!impl) {
    reportFailure(error, MAVO_NO_MEMORY, 0, kFile, __LINE__, function, "No memory to create codec");
    scopedLog_.logReturn(2, function, kFile, __LINE__, static_cast<const void*>(nullptr), "codec");
    return SharedPtr<Impl>();
  }
  // The wrapper holds this same library codec, so setting the number after construction still
  // reaches it. With a default of 9, a payload type of -1 gives 9 and one of 96 gives 96.
  if (defaultPt >= 0) lib->set_payload_type(payloadType == -1 ? defaultPt : payloadType);
  scopedLog_.logReturn(4, function, kFile, __LINE__, static_cast<const void*>(impl), "codec");
  return SharedPtr<Impl>(impl);
}

}  // namespace

// The number of codec objects alive: the constructor adds one and the destructor takes one away.
// It is atomic because objects may be made and released on different threads.
std::atomic<int> CodecImpl::numInstances{0};

// The requested type is stored beside the library codec because the library's id cannot tell the
// two G.722.1 kinds apart.
CodecImpl::CodecImpl(CodecType type, RefPtr<Zel::Codec> impl) : type_(type), impl_(impl) { ++numInstances; }
CodecImpl::~CodecImpl() { --numInstances; }

// The name comes from the library codec's id and not from type_, so both G.722.1 kinds have the
// same name. A missing codec or an unlisted id gives "NONE".
std::string CodecImpl::getName() {
  if (!impl_) return "NONE";
  switch (impl_->get_codec_id()) {
    case Zel::CODEC_ID_H264: return "H264";
    case Zel::CODEC_ID_G7221: return "G.722.1";
    case Zel::CODEC_ID_PCMA: return "PCMA";
    case Zel::CODEC_ID_PCMU: return "PCMU";
    case Zel::CODEC_ID_G729A: return "G.729A";
    case Zel::CODEC_ID_G722: return "G.722";
    case Zel::CODEC_ID_TELEPHONE_EVENT: return "telephone-event";
  }
  return "NONE";
}

// Without a library codec this gives -1, which is no valid payload type; the clock rate below
// gives 0.
int CodecImpl::getPayloadType() { return impl_ ? impl_->get_payload_type() : -1; }
int CodecImpl::getClockRate() { return impl_ ? impl_->get_clock_rate() : 0; }

RefPtr<Zel::MediaEndpoint> CodecImpl::sharedEndpoint() {
  // Once only, so creators on several threads share one endpoint.
  std::call_once(gEndpointOnce, [] {
    gEndpoint = RefPtr<Zel::MediaEndpoint>(new Zel::MediaEndpoint());
    // The default media must be set up inside the once-only block. Otherwise another thread could
    // get the endpoint before it has the descriptors that createImpl() looks up.
    gEndpoint->default_media();
  });
  return gEndpoint;
}

RefPtr<Zel::Codec> CodecImpl::createImpl(CodecType type, int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "codecType=%d, payloadType=%d", type, payloadType);
  RefPtr<Zel::MediaEndpoint> endpoint = sharedEndpoint();
  // -1 passes as "keep the default", and 0 to 127 is the seven-bit RTP range. Large unsigned
  // values from the public creators are caught here as well: 4294967294 arrives as -2 and is
  // refused.
  if (payloadType < -1 || payloadType > 127) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Payload type %d is out of range", payloadType);
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "impl");
    return RefPtr<Zel::Codec>();
  }
  // The cast turns a negative type into a very large number, so one comparison refuses values on
  // both sides of the range.
  if (static_cast<unsigned>(type) > CODEC_TYPE_H264) {
    MAVO_FAIL(error, MAVO_UNSUPPORTED_CODEC_TYPE, 0, "Codec type %d is unsupported", type);
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "impl");
    return RefPtr<Zel::Codec>();
  }
  // G.722.1 at 24 and 32 kbit/s: no encoder exists for this platform (Siren 16 kbit/s is
  // another codec), so a call could never send it. Refused here rather than negotiated mute.
  if (type == CODEC_TYPE_G7221_24K || type == CODEC_TYPE_G7221_32K) {
    MAVO_FAIL(error, MAVO_UNSUPPORTED_CODEC_TYPE, MAVO_DETAIL_FAILURE,
              "G.722.1 at %d kbit/s has no encoder on this platform", type == CODEC_TYPE_G7221_24K ? 24 : 32);
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "impl");
    return RefPtr<Zel::Codec>();
  }
  RefPtr<Zel::MediaSessionDescriptor> descriptor =
      endpoint->get_session_descriptor_for_media_type(type == CODEC_TYPE_H264 ? "video" : "audio", "main");
  if (!descriptor) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "Session descriptor is null");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "impl");
    return RefPtr<Zel::Codec>();
  }
  RefPtr<Zel::Codec> lib = descriptor->get_codec_by_id(libraryId(type));
  if (!lib) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "impl is null");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "impl");
    return RefPtr<Zel::Codec>();
  }
  // The codec found belongs to the shared endpoint. Without the copy, setting a payload type here
  // would change the template for every codec created later.
  lib = lib->copy();
  // With -1 the copy keeps the number it has in the default media.
  if (payloadType >= 0) lib->set_payload_type(payloadType);
  MAVO_RETURN_TRACE(5, static_cast<const void*>(lib.get()), "impl");
  return lib;
}

SharedPtr<PCMACodecImpl> PCMACodecImpl::create(int payloadType, MAVOError* error) {
  // A default of -1 tells createSimple() to leave the payload type as createImpl() returned it;
  // PCMU does the same.
  return createSimple<PCMACodecImpl>(CODEC_TYPE_PCMA, payloadType, -1, error, "create", 4);
}
SharedPtr<PCMUCodecImpl> PCMUCodecImpl::create(int payloadType, MAVOError* error) {
  return createSimple<PCMUCodecImpl>(CODEC_TYPE_PCMU, payloadType, -1, error, "create", 4);
}
SharedPtr<G722CodecImpl> G722CodecImpl::create(int payloadType, MAVOError* error) {
  // 9 is the static RTP payload type of G.722, used when the caller names none; G.729A below uses
  // its own, 18.
  return createSimple<G722CodecImpl>(CODEC_TYPE_G722, payloadType, 9, error, "create", 5);
}
SharedPtr<G729ACodecImpl> G729ACodecImpl::create(int payloadType, MAVOError* error) {
  return createSimple<G729ACodecImpl>(CODEC_TYPE_G729A, payloadType, 18, error, "create", 4);
}

SharedPtr<G7221CodecImpl> G7221CodecImpl::create(G7221Bitrate bitrate, int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "br=%u, payloadType=%u", static_cast<unsigned>(bitrate), static_cast<unsigned>(payloadType));
  int rate, defaultPt;
  if (bitrate == G7221_BITRATE_32K) {
    rate = 32000;
    defaultPt = 104;
  } else if (bitrate == G7221_BITRATE_24K) {
    rate = 24000;
    defaultPt = 105;
  } else {
    // An unknown bitrate is refused here as an invalid parameter, before createImpl() runs. The
    // two known ones go on to createImpl(), which refuses them as an unsupported codec type, so
    // the caller can tell the cases apart by the error.
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Unsupported G.722.1 codec bitrate - %d",
              static_cast<int>(bitrate));
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<G7221CodecImpl>();
  }
  RefPtr<Zel::Codec> lib = createImpl(bitrate == G7221_BITRATE_32K ? CODEC_TYPE_G7221_32K : CODEC_TYPE_G7221_24K,
                                      payloadType, error);
  if (!lib) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "failure, impl is null");
    return SharedPtr<G7221CodecImpl>();
  }
  lib->set_bitrate(rate);
  lib->set_payload_type(payloadType == -1 ? defaultPt : payloadType);
  G7221CodecImpl* impl = new (std::nothrow) G7221CodecImpl(bitrate, lib);
  if (!impl) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "No memory to create codec");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "codec");
    return SharedPtr<G7221CodecImpl>();
  }
  MAVO_RETURN_TRACE(4, static_cast<const void*>(impl), "codec");
  return SharedPtr<G7221CodecImpl>(impl);
}

// ---- public creators ----

SharedPtr<PCMACodec> PCMACodec::create(unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u", payloadType);
  // The cast carries the "no payload type" value over as -1. There is no range check at this
  // level, since createImpl() does it for every kind; the other public creators in this file work
  // the same way.
  return SharedPtr<PCMACodec>(PCMACodecImpl::create(static_cast<int>(payloadType), error));
}
SharedPtr<PCMACodec> PCMACodec::create(MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  return create(kNoPayloadType, error);
}
SharedPtr<PCMUCodec> PCMUCodec::create(unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u", payloadType);
  return SharedPtr<PCMUCodec>(PCMUCodecImpl::create(static_cast<int>(payloadType), error));
}
SharedPtr<PCMUCodec> PCMUCodec::create(MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  return create(kNoPayloadType, error);
}
SharedPtr<G722Codec> G722Codec::create(unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u", payloadType);
  return SharedPtr<G722Codec>(G722CodecImpl::create(static_cast<int>(payloadType), error));
}
SharedPtr<G722Codec> G722Codec::create(MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  return create(kNoPayloadType, error);
}
SharedPtr<G729ACodec> G729ACodec::create(unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u", payloadType);
  return SharedPtr<G729ACodec>(G729ACodecImpl::create(static_cast<int>(payloadType), error));
}
SharedPtr<G729ACodec> G729ACodec::create(MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  return create(kNoPayloadType, error);
}
SharedPtr<G7221Codec> G7221Codec::create(G7221Bitrate bitrate, unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "br=%u, payloadType=%u", static_cast<unsigned>(bitrate), payloadType);
  return SharedPtr<G7221Codec>(G7221CodecImpl::create(bitrate, static_cast<int>(payloadType), error));
}
SharedPtr<G7221Codec> G7221Codec::create(G7221Bitrate bitrate, MAVOError* error) {
  MAVO_TRACE(5, error, "br=%u", static_cast<unsigned>(bitrate));
  return create(bitrate, kNoPayloadType, error);
}

SharedPtr<Codec> Codec::create(CodecType type, unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(4, error, "codecType=%d, payloadType=%u", type, payloadType);
  SharedPtr<Codec> result;
  // Switching on the unsigned value sends numbers outside the enumeration to the default branch,
  // where they are refused without calling a creator.
  switch (static_cast<unsigned>(type)) {
    case CODEC_TYPE_PCMA: result = PCMACodec::create(payloadType, error); break;
    case CODEC_TYPE_PCMU: result = PCMUCodec::create(payloadType, error); break;
    case CODEC_TYPE_G722: result = G722Codec::create(payloadType, error); break;
    case CODEC_TYPE_G7221_24K: result = G7221Codec::create(G7221_BITRATE_24K, payloadType, error); break;
    case CODEC_TYPE_G7221_32K: result = G7221Codec::create(G7221_BITRATE_32K, payloadType, error); break;
    case CODEC_TYPE_G729A: result = G729ACodec::create(payloadType, error); break;
    case CODEC_TYPE_H264: result = H264AVCCodec::create(payloadType, error); break;
    default:
      MAVO_FAIL(error, MAVO_UNSUPPORTED_CODEC_TYPE, 0, "Unsupported codec: %d", type);
      MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
      return SharedPtr<Codec>();
  }
  // Only a success is traced here. A null result is returned as it is, with `error` as the chosen
  // creator left it.
  if (result != SharedPtr<Codec>()) MAVO_RETURN_TRACE(4, static_cast<const void*>(result.operator->()), "");
  return result;
}

SharedPtr<Codec> Codec::create(CodecType type, MAVOError* error) { return create(type, kNoPayloadType, error); }

}  // namespace rtp
}  // namespace media
}  // namespace NUV
