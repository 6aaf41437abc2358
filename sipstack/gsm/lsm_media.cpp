// The line manager's media channels: receive ports, and the receive and transmit streams of
// each negotiated media line opened, started, refreshed and closed through the host.

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sub_handler.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// A bit kept in the call's video_avail beside whatever other bits are there. It is set when a
// video channel opens over the link, and lsm_release_media_resource and lsm_release_port read it
// to choose the matching teardown, so it has to stay accurate until the call's media is released.
constexpr uint8_t kVideoOverLink = 0x08;
// Returned when there is no call record, and preloaded before the configuration lookup so that it
// remains if the lookup writes nothing.
constexpr int kDefaultDscp = 184;

void media_debug(const lsm_lcb_t* lcb, const char* fname, const char* text) {
  if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: %s\n", "LSM", lcb->line.load(), lcb->call_id.load(), fname, text);
}

vcm_media_cap_name_t cap_of(const fsmdef_media_t* media) { return static_cast<vcm_media_cap_name_t>(media->cap_index); }

// True when the capability table marks this line's entry as carried over the vurl link instead of
// the host's own media. The index is checked against CC_MAX_MEDIA_CAP before it is used, so a line
// with an out-of-range index counts as not linked.
bool over_link(const fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media) {
  return dcb->media_cap_tbl && media->cap_index < CC_MAX_MEDIA_CAP && dcb->media_cap_tbl->cap[media->cap_index].vurl;
}

bool is_video_stream(const fsmdef_media_t* media) {
  return media->cap_index == CC_VIDEO_1 || media->cap_index == CC_VIDEO_PRESENTATION;
}

// The call record behind a line entry; a missing one is an input error of `fname`'s caller.
fsmdef_dcb_rec_t* call_record(const lsm_lcb_t* lcb, const char* fname) {
  // A null LCB and an LCB without a call record both end up as null here, so callers need only one
  // test before they touch either.
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb) err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", fname);
  return dcb;
}

struct Mix {
  vcm_mixing_mode_t mode = VCM_NO_MIX;
  vcm_mixing_party_t party = VCM_PARTY_NONE;
};

// The audio mix of the call's streams, from how the call joins another.
Mix decide_mix(fsmdef_dcb_rec_t* dcb) {
  // Besides returning the mix, this sets dcb->group_id, which the host calls take as an argument.
  // It must therefore run before a stream is opened or started.
  Mix mix;
  // A relayed or coached call takes the group of the call it joins, so that both legs' streams
  // carry the same group. If the joined call is gone, the error is logged and the old group_id
  // stays.
  auto joined_group = [&]() {
    if (fsmdef_dcb_rec_t* joined = fsmdef_get_dcb_by_call_id(dcb->join_call_id)) {
      dcb->group_id = joined->group_id;
    } else {
      err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", "update_audio_mix");
    }
  };
  switch (dcb->session) {
    case FSMDEF_SESSION_RELAY_NEAREND:
      joined_group();
      mix = {VCM_RELAY, VCM_PARTY_LOCAL};
      break;
    case FSMDEF_SESSION_RELAY_FAREND:
      joined_group();
      mix = {VCM_RELAY, VCM_PARTY_REMOTE};
      break;
    case FSMDEF_SESSION_WHISPER_COACHING:
      joined_group();
      mix = {VCM_MIX, VCM_PARTY_TxBOTH_RxNONE};
      break;
    case FSMDEF_SESSION_MONITOR:
    case FSMDEF_SESSION_LOCAL_CONF: {
      mix = {VCM_MIX, VCM_PARTY_BOTH};
      const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(dcb->call_id);
      // Only a bridged conference moves this leg into a group named by the other leg's call id.
      // Before bridging, or with no conference record, group_id keeps its earlier value while the
      // mix is already VCM_MIX for both parties.
      if (ccb && ccb->bridged) dcb->group_id = fsmcnf_get_other_call_id(ccb, dcb->call_id);
      break;
    }
    default:
      // An ordinary call is its own group and keeps the default of no mixing. This also undoes a
      // group taken over from an earlier join.
      dcb->group_id = dcb->call_id;
      break;
  }
  return mix;
}

// Builds the attributes shared by the receive and transmit starts. The audio part is filled for
// every line; the negotiated video attributes are copied only for the two video capabilities, or
// into the bfcp part for CC_APPLICATION_BFCP. The rest stays zero.
vcm_attrs_t stream_attrs(const fsmdef_dcb_rec_t* dcb, const fsmdef_media_t* media, const Mix& mix, uint8_t vad) {
  vcm_attrs_t attrs = {};
  attrs.audio.packetization_period = media->packetization_period;
  attrs.audio.avt_payload_type = media->avt_payload;
  attrs.audio.vad = vad;
  attrs.audio.mixing_mode = mix.mode;
  attrs.audio.mixing_party = mix.party;
  (void)dcb;
  if (is_video_stream(media)) attrs.video = media->video;
  if (media->cap_index == CC_APPLICATION_BFCP) attrs.bfcp = media->video;
  return attrs;
}

// Opens and starts the transmit stream of one line. Missing keys, an already open channel or an
// unusable destination end it quietly, with no failure recorded; since xmit_chan then stays as it
// was, a later lsm_update_media pass can try again.
void tx_start(lsm_lcb_t* lcb, fsmdef_media_t* media) {
  static const char fname[] = "lsm_tx_start";
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  const uint16_t line = lcb->line.load();
  const uint16_t call_id = lcb->call_id.load();
  if (!gsmsdp_is_crypto_ready(media, FALSE)) {
    if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: %s: Not ready to open transmit port\n", "LSM", line, call_id, fname, "");
    return;
  }
  // Starting is guarded by the channel flag alone. After a refresh that found nothing changed,
  // lsm_close_tx leaves the flag at 1 and this return keeps the running stream untouched.
  if (media->xmit_chan) return;
  if (!util_check_if_ip_valid(&media->dest_addr) || media->dest_port == 0) return;
  // Must come before vcmTxOpen, because it settles the group_id passed there and to vcmTxStart.
  const Mix mix = decide_mix(dcb);
  // A call that has a conference record sends with voice activity detection off, whatever the
  // configuration says; other calls follow CFGID_enableVad.
  const uint8_t vad = fsmcnf_get_ccb_by_call_id(call_id) ? 0 : static_cast<uint8_t>(lsm_config_int(CFGID_enableVad));
  const uint32_t handle = lsm_lcb_handle(lcb);
  const bool link = over_link(dcb, media);
  // A linked line skips the host open. A failed open only abandons this stream, unlike a failed
  // start below, which sets media_start_failed and makes lsm_update_media stop.
  if (!link && vcmTxOpen(cap_of(media), dcb->group_id, media->refid, handle) != 0) {
    if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: %s: vcmTxOpen failed\n", "LSM", line, call_id, fname, "");
    return;
  }
  if (link) {
    vurlOpenTxChannel();
    dcb->video_avail |= kVideoOverLink;
  } else {
    const vcm_attrs_t attrs = stream_attrs(dcb, media, mix, vad);
    const vcm_media_payload_type_t payload =
        vcmRtpToMediaPayload(media->payload, media->remote_dynamic_payload, media->mode);
    if (vcmTxStart(cap_of(media), dcb->group_id, media->refid, handle, payload,
                   static_cast<short>(lsm_get_proper_dscp_value(dcb)), &media->src_addr, media->src_port,
                   &media->dest_addr, media->dest_port, media->negotiated_crypto.algorithm,
                   &media->negotiated_crypto.tx_key, &attrs) == -1) {
      err_msg("TOVAK-%s: %d/%d, %s: %s: vcmTxStart failed\n", "LSM", line, call_id, fname, "");
      dcb->media_start_failed = 1;
      return;
    }
  }
  // Set only once the start succeeded, because the close and release functions act on this flag.
  // The DSCP and video updates follow so that they see the group and the video_avail bit as this
  // start left them.
  media->xmit_chan = 1;
  lsm_update_dscp_value(dcb);
  lsm_update_ms_video_available(dcb, FALSE);
  if (LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: %s:  vcmTxStart started for mediaCap=[%d]\n", "LSM", line, call_id, fname, "",
           media->cap_index);
  }
  // Warning tones that were waiting for a transmit path can play only now, after the stream has
  // started.
  lsm_play_pending_tones(dcb);
  if (dcb->session == FSMDEF_SESSION_RELAY_FAREND) {
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: MIX_RELAY: target call id = %d - record_invoker = %d\n", "LSM", line, call_id, fname,
             dcb->join_call_id, dcb->record_invoker);
    }
    // The far-end relay leg is the one that reports recording, and it does so against the UI id of
    // the call being recorded (join_call_id), not its own.
    ui_call_record_started(lsm_get_ui_id(dcb->join_call_id), line, static_cast<int>(dcb->record_invoker));
  }
}

// The streams now run with what was negotiated: the next refresh compares against that, so a
// refresh with nothing renegotiated restarts nothing (the negotiation saved its "previous"
// values before the first codec was agreed).
void settle(fsmdef_media_t* media) {
  // Has to run after the closes and starts of the pass: close_streams decides by comparing with
  // these values, so copying them earlier would hide the change and leave the old stream running.
  gsmsdp_previous_sdp_t& previous = media->previous_sdp;
  previous.src_port = media->src_port;
  previous.dest_port = media->dest_port;
  previous.dest_addr = media->dest_addr;
  previous.avt_payload = media->avt_payload;
  previous.payload = media->payload;
  previous.local_dynamic_payload = media->local_dynamic_payload;
  previous.remote_dynamic_payload = media->remote_dynamic_payload;
  previous.packetization_period = media->packetization_period;
  previous.profile_level = media->profile_level;
  previous.mode = media->mode;
  previous.bandwidth = media->bandwidth;
  gsmsdp_crypto_reset_params_change(media);
}

}  // namespace

// Gets the receive port for a line and writes it back to data->port; returns 0 on success and 1 on
// failure. It starts no stream and does not touch rcv_chan; lsm_rx_start does both. A null media
// is looked up by data->media_refid.
int lsm_open_rx(cc_open_rcv_data_t* data, lsm_lcb_t* lcb, fsmdef_media_t* media) {
  static const char fname[] = "lsm_open_rx";
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb || !data) return 1;
  if (!media) media = gsmsdp_find_media_by_refid(dcb, data->media_refid);
  if (!media) {
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: no media refID %d found\n", "LSM", lcb->line.load(), lcb->call_id.load(), fname,
             data->media_refid);
    }
    return 1;
  }
  // The link supplies its own port, so nothing is opened or allocated at the host.
  if (over_link(dcb, media)) {
    cc_vurl_caps_t vurl;
    cc_media_get_vurl_caps(&vurl);
    data->port = vurl.port;
    return 0;
  }
  media_debug(lcb, fname, "requested port");
  // The only sign of failure looked at is this value: if the host call leaves it at -1, the open
  // has failed and data->port is unchanged.
  int port = -1;
  const uint32_t handle = lsm_lcb_handle(lcb);
  // With keep set, the port the caller already has is opened on the line's own address, or on the
  // group address for multicast. Without it the host is asked to allocate one, with data->port
  // passed along.
  if (data->keep) {
    const zpr_ip_addr_t* address = data->is_multicast ? &data->listen_ip : &media->src_addr;
    vcmRxOpen(cap_of(media), dcb->group_id, media->refid, handle, data->port, address, data->is_multicast, &port);
  } else {
    vcmRxAllocPort(cap_of(media), dcb->group_id, media->refid, handle, data->audio_only_range, data->port, &port);
  }
  if (port == -1) return 1;
  data->port = static_cast<uint16_t>(port);
  media_debug(lcb, fname, "allocated port");
  return 0;
}

// Opens and starts receiving on one line, or on all active lines when `only` is null. A line
// without keys, already receiving, or whose port fails to open is skipped and the loop goes on; a
// failed vcmRxStart marks the call and ends the loop, leaving later lines unstarted.
void lsm_rx_start(const char* caller, lsm_lcb_t* lcb, fsmdef_media_t* only) {
  static const char fname[] = "lsm_rx_start";
  fsmdef_dcb_rec_t* dcb = call_record(lcb, fname);
  if (!dcb) return;
  const uint16_t line = lcb->line.load();
  const uint16_t call_id = lcb->call_id.load();
  bool mixed = false;
  Mix mix;
  for (fsmdef_media_t* media = only ? only : dcb->media_list.head; media; media = only ? nullptr : media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    if (!gsmsdp_is_crypto_ready(media, TRUE)) {
      if (LSMDebug) {
        buginf("TOVAK-%s: %d/%d, %s: %s: Not ready to open receive port (%d)\n", "LSM", line, call_id, fname, caller,
               media->src_port);
      }
      continue;
    }
    if (media->rcv_chan) continue;
    cc_open_rcv_data_t open = {};
    open.port = media->src_port;
    open.keep = 1;
    open.media_refid = media->refid;
    open.media_type = media->type;
    // Only receive-only multicast listens on the group. It uses dest_addr and multicast_port in
    // place of the line's own address and port, and the port is written back to multicast_port
    // below so that src_port is not overwritten.
    const bool multicast_receive = media->is_multicast && media->direction == CC_SDP_DIRECTION_RECVONLY;
    if (multicast_receive) {
      open.is_multicast = 1;
      open.listen_ip = media->dest_addr;
      open.port = media->multicast_port;
    }
    // The mix depends on the call, not the line, so it is worked out once, and only when some line
    // really needs opening. It must precede lsm_open_rx, which passes group_id to the host.
    if (!mixed) {
      mix = decide_mix(dcb);
      mixed = true;
    }
    if (lsm_open_rx(&open, lcb, media) != 0) {
      if (LSMDebug) {
        buginf("LSM : %d/%d : %s : %s: open receive port (%d) failed.\n", line, call_id, fname, caller, open.port);
      }
      continue;
    }
    if (multicast_receive) {
      media->multicast_port = open.port;
    } else {
      media->src_port = open.port;
    }
    // Voice activity detection is passed as 0 for receiving; only the transmit side consults the
    // configuration.
    const vcm_attrs_t attrs = stream_attrs(dcb, media, mix, 0);
    if (over_link(dcb, media) && media->remote_dynamic_payload > 0) {
      vurlOpenRxChannel();
      dcb->video_avail |= kVideoOverLink;
    } else {
      dcb->video_avail &= static_cast<uint8_t>(~kVideoOverLink);
      // Filled in before tx_start runs for the same line, so that its payload mapping gets a real
      // number. With payload 0 and no dynamic type agreed, for example, the remote type becomes 0
      // as well.
      if (media->remote_dynamic_payload == RTP_NONE) media->remote_dynamic_payload = media->payload;
      const uint32_t handle = lsm_lcb_handle(lcb);
      if (LSMDebug) {
        buginf("TOVAK-%s: %d/%d, %s: Invoking VCMRXSTART for call handle=[%d], port=[%d]\n", "LSM", line, call_id,
               fname, handle, open.port);
      }
      // Opened with the offer, before any answer settled the dynamic type: what arrives then
      // carries the number our offer gave the codec.
      const int local_dynamic =
          media->local_dynamic_payload == RTP_NONE ? media->payload : media->local_dynamic_payload;
      const vcm_media_payload_type_t payload = vcmRtpToMediaPayload(media->payload, local_dynamic, media->mode);
      const zpr_ip_addr_t* address = multicast_receive ? &media->dest_addr : &media->src_addr;
      if (vcmRxStart(cap_of(media), dcb->group_id, media->refid, handle, payload, address, open.port,
                     media->negotiated_crypto.algorithm, &media->negotiated_crypto.rx_key, &attrs) == -1) {
        // rcv_chan is still 0 here, so the close functions will skip this line. lsm_update_media
        // reads the flag right after this call and gives up the pass.
        dcb->media_start_failed = 1;
        return;
      }
    }
    media->rcv_chan = 1;
    lsm_update_dscp_value(dcb);
    lsm_update_ms_video_available(dcb, FALSE);
  }
}

namespace {

// What closing differs in between the receive and the transmit side.
struct StreamSide {
  const char* fname;
  bool receive;
  uint8_t fsmdef_media_t::*chan;
  void (*close_link)();
  void (*close)(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t);
  void (*destroy)(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int);
};

const StreamSide kReceiveSide = {"lsm_close_rx", true, &fsmdef_media_t::rcv_chan, vurlCloseRxChannel, vcmRxClose,
                                 vcmRxDestroy};
const StreamSide kTransmitSide = {"lsm_close_tx", false, &fsmdef_media_t::xmit_chan, vurlCloseTxChannel, vcmTxClose,
                                  vcmTxDestroy};

// Closes one side's open streams (of one line, or of all): on a refresh only those whose
// negotiated values changed; a video stream whose bandwidth alone changed stays open (the
// transmit side is told the new rate).
void close_streams(const StreamSide& side, boolean refresh, lsm_lcb_t* lcb, fsmdef_media_t* only) {
  const char* fname = side.fname;
  fsmdef_dcb_rec_t* dcb = call_record(lcb, fname);
  if (!dcb) return;
  const uint32_t handle = lsm_lcb_handle(lcb);
  for (fsmdef_media_t* media = only ? only : dcb->media_list.head; media; media = only ? nullptr : media->next) {
    // Lines that are inactive or not open on this side are left alone, so calling a close twice
    // does nothing the second time.
    if (!gsmsdp_is_media_active(media) || media->*side.chan != 1) continue;
    // Without refresh every open stream is closed. With it, an unchanged stream is skipped and its
    // flag stays 1, which later makes the start functions return early for it.
    if (refresh && !gsmsdp_sdp_differs_from_previous_sdp(side.receive ? TRUE : FALSE, media)) continue;
    if (is_video_stream(media) && over_link(dcb, media)) {
      side.close_link();
    } else if (media->cap_index == CC_AUDIO_1) {
      // Audio is closed without being destroyed; the other host streams that reach the last branch
      // are destroyed, with their source port.
      side.close(cap_of(media), dcb->group_id, media->refid, handle);
    } else if (media->cap_index < CC_APPLICATION_BFCP && refresh &&
               !gsmsdp_sdp_differs_from_previous_sdp_in_any_way_other_than_video_bandwidth(side.receive ? TRUE : FALSE,
                                                                                            media)) {
      if (LSMDebug) {
        buginf(side.receive ? "TOVAK-%s: %d/%d, %s: Only the video bandwidth has changed: prev:%d new:%d.  No need to "
                              "notify MS (since RX) but Do Not Close Rx).\n"
                            : "TOVAK-%s: %d/%d, %s: Only the video bandwidth has changed: prev:%d new:%d.  Notify MS "
                              "to ADAPT TO NEW BANDWIDTH.  (Do Not Close Tx).\n",
               "LSM", lcb->line.load(), lcb->call_id.load(), fname, media->previous_sdp.bandwidth, media->bandwidth);
      }
      // If the rate goes from 1000 to 500 and nothing else differs, transmit is given 500 and
      // stays open, while receive needs no call. The `continue` skips clearing the flag, and
      // settle later records 500 as the previous bandwidth.
      if (!side.receive) vcmUpdateVideoTxBandwidth(cap_of(media), handle, media->bandwidth);
      continue;
    } else {
      side.destroy(cap_of(media), dcb->group_id, media->refid, handle, media->src_port);
    }
    // The recorder and monitor warning tones are tied to the transmit stream, so they are stopped
    // when it closes and not when receive does.
    if (!side.receive &&
        (dcb->active_tone == VCM_RECORDERWARNING_TONE || dcb->active_tone == VCM_MONITORWARNING_TONE)) {
      lsm_stop_tone(lcb);
    }
    media->*side.chan = 0;
    media_debug(lcb, fname, "closed");
  }
}

}  // namespace

void lsm_close_rx(boolean refresh, lsm_lcb_t* lcb, fsmdef_media_t* only) { close_streams(kReceiveSide, refresh, lcb, only); }

void lsm_close_tx(boolean refresh, lsm_lcb_t* lcb, fsmdef_media_t* only) {
  close_streams(kTransmitSide, refresh, lcb, only);
}

// Brings every active line's streams in step with the negotiation: close what changed or is no
// longer wanted, start what is missing, then record the values in use. An unchanged two-way line
// passes through without a restart, since the closes keep it and the starts find its channels
// open.
void lsm_update_media(lsm_lcb_t* lcb, const char* caller) {
  static const char fname[] = "lsm_update_media";
  fsmdef_dcb_rec_t* dcb = call_record(lcb, fname);
  if (!dcb) return;
  const uint16_t line = lcb->line.load();
  const uint16_t call_id = lcb->call_id.load();
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    char address[64] = "";
    ipaddr2dotted(address, &media->dest_addr);
    // A locally held line is passed over completely: its streams are neither closed nor started
    // here, and its previous values are not updated.
    if (media->hold & FSM_MEDIA_LOCAL_HOLD) {
      if (LSMDebug) {
        buginf("TOVAK-%s: %d/%d, %s: %d: CONTINUE the loop , dir=%d, payload=%d addr=%s, multicast=%d, "
               "media_src_port=%d\n",
               "LSM", line, call_id, fname, media->refid, media->direction, media->payload, address,
               media->is_multicast, media->src_port);
      }
      continue;
    }
    const bool unicast = !media->is_multicast;
    const bool receives = media->direction == CC_SDP_DIRECTION_RECVONLY || media->direction == CC_SDP_DIRECTION_SENDRECV;
    const bool sends = media->direction == CC_SDP_DIRECTION_SENDONLY || media->direction == CC_SDP_DIRECTION_SENDRECV;
    // A refresh flag means that the direction should keep running. For a send-only unicast line
    // rx_refresh is false, so receive is closed outright, while tx_refresh is true, so transmit is
    // closed only if its values differ.
    const bool rx_refresh = media->direction_set && unicast && receives;
    const bool tx_refresh = media->direction_set && unicast && sends;
    // Both closes come before either start: the start functions return early on an open channel,
    // so changed values would otherwise never take effect. The closes also still use the group_id
    // from before decide_mix runs again.
    lsm_close_rx(rx_refresh ? TRUE : FALSE, lcb, media);
    lsm_close_tx(tx_refresh ? TRUE : FALSE, lcb, media);
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: %d rx, tx refresh's are %d %d, cap_index=%d, media_dir=%d, payload=%d addr=%s, "
             "multicast=%d, type=%s, source port=%d, destination port=%d\n",
             "LSM", line, call_id, caller, media->refid, rx_refresh, tx_refresh, media->cap_index, media->direction,
             media->payload, address, media->is_multicast, media->type == SDP_MEDIA_VIDEO ? "VIDEO" : "AUDIO",
             media->src_port, media->dest_port);
    }
    // Multicast never counts as a refresh, so its receive stream was just closed unconditionally
    // and is started anew on each pass.
    const bool multicast_receive =
        media->is_multicast && media->direction == CC_SDP_DIRECTION_RECVONLY && media->direction_set;
    if (rx_refresh || multicast_receive) lsm_rx_start(caller, lcb, media);
    // A failed start leaves the function at once. Lines further down the list are not processed,
    // this line is not settled, and the removal of unsupported media at the end is skipped.
    if (dcb->media_start_failed) return;
    if (tx_refresh) tx_start(lcb, media);
    if (dcb->media_start_failed) return;
    // Reported after the start, because lsm_rx_start may have changed the link bit in video_avail.
    if (rx_refresh && media->cap_index == CC_VIDEO_1) ui_update_video_avail(line, lcb->ui_id.load(), dcb->video_avail);
    if (rx_refresh || tx_refresh) settle(media);
  }
  gsmsdp_remove_unsupported_local_sdp_media(dcb);
}

// Tears down one line, or all active lines, without comparing values: open channels are closed
// first, then both directions are destroyed even if they were never opened. The destroy calls take
// src_port, which lsm_release_port zeroes, so this has to run first if they are to get the real
// port.
void lsm_release_media_resource(lsm_lcb_t* lcb, fsmdef_media_t* only) {
  static const char fname[] = "lsm_release_media_resource";
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb) return;
  const uint32_t handle = lsm_lcb_handle(lcb);
  for (fsmdef_media_t* media = only ? only : dcb->media_list.head; media; media = only ? nullptr : media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    // Decided by the bit recorded when the link channel opened, together with the line being
    // video; an audio line of the same call still closes through the host.
    const bool linked = (dcb->video_avail & kVideoOverLink) && is_video_stream(media);
    if (media->rcv_chan) {
      if (linked) {
        media_debug(lcb, fname, "Closing Vurl Rx Channel");
        vurlCloseRxChannel();
      } else {
        media_debug(lcb, fname, "Destroying Rx Media");
        vcmRxClose(cap_of(media), dcb->group_id, media->refid, handle);
      }
      media->rcv_chan = 0;
    }
    if (media->xmit_chan) {
      if (dcb->active_tone == VCM_RECORDERWARNING_TONE || dcb->active_tone == VCM_MONITORWARNING_TONE) {
        lsm_stop_tone(lcb);
      }
      if (linked) {
        media_debug(lcb, fname, "Closing Vurl Tx Channel");
        vurlCloseTxChannel();
      } else {
        media_debug(lcb, fname, "Destroying Tx Media");
        vcmTxClose(cap_of(media), dcb->group_id, media->refid, handle);
      }
      media->xmit_chan = 0;
    }
    vcmRxDestroy(cap_of(media), dcb->group_id, media->refid, handle, media->src_port);
    vcmTxDestroy(cap_of(media), dcb->group_id, media->refid, handle, media->src_port);
  }
}

void lsm_release_port(lsm_lcb_t* lcb) {
  static const char fname[] = "lsm_release_port";
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb) return;
  const uint16_t line = lcb->line.load();
  const uint16_t call_id = lcb->call_id.load();
  uint16_t call_part = lcb->ui_id.load();
  // Without a UI id, the call part of the handle comes from the matching fsmicom record if there
  // is one, and otherwise from the call id itself.
  if (call_part == 0) {
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
    call_part = icb ? icb->call_id : call_id;
  }
  const uint32_t handle = (static_cast<uint32_t>(line & 0xFFF) << 16) | call_part;
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (!gsmsdp_is_media_active(media)) continue;
    // A linked line got its port from the link's capabilities, not from the host, so there is
    // nothing to give back.
    if (over_link(dcb, media) && (dcb->video_avail & kVideoOverLink)) continue;
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: Invoking VCMRXRELEASEPORT for call handle=[%d], (ui_id=[%d]), port=[%d]\n", "LSM",
             line, call_id, fname, handle, lcb->ui_id.load(), media->src_port);
    }
    vcmRxReleasePort(cap_of(media), dcb->group_id, media->refid, handle, media->src_port);
    // The port is the host's again: a later release of the entry must not give it back twice.
    media->src_port = 0;
  }
}

int lsm_get_proper_dscp_value(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "lsm_get_proper_dscp_value";
  if (!dcb) return kDefaultDscp;
  // Any bit in video_avail, the link bit included, moves the whole call to the video settings, its
  // audio streams too.
  const bool video = dcb->video_avail != 0;
  int id = video ? CFGID_DscpVideo : CFGID_DscpAudio;
  if (!fsmutil_is_routine_call(dcb)) {
    const char level = dcb->rph.precedence[0];
    const int base = video ? CFGID_mlppDscpPriorityVideo : CFGID_mlppDscpPriorityAudio;
    // Offsets from the Priority key: Priority, Immediate, Flash, FlashOverride, ExecOverride.
    int offset = -1;
    // The two domains number their levels in opposite directions. In q735 a lower digit is more
    // urgent, so '1' gives offset 2; elsewhere a higher digit is, so '6' gives offset 2 as well.
    // Both then read the key two above the Priority one.
    if (zpr_strcasecmp(dcb->rph.precedence_domain, "q735") == 0) {
      switch (level) {
        case '0': offset = 3; break;
        case '1': offset = 2; break;
        case '2': offset = 1; break;
        case '3': offset = 0; break;
        default: break;
      }
    } else {
      switch (level) {
        case '2': offset = 0; break;
        case '4': offset = 1; break;
        case '6': offset = 2; break;
        case '8': offset = 3; break;
        case '9': offset = 4; break;
        default: break;
      }
    }
    // The mlpp keys must stay consecutive and in the order listed above for this sum to work. An
    // unlisted level leaves offset at -1, and the call keeps the plain audio or video key.
    if (offset >= 0) id = base + offset;
  }
  int32_t value = kDefaultDscp;
  config_get_value(id, &value, sizeof(value));
  if (LSMDebug) {
    buginf(video ? "TOVAK-%s: %s: Setting Video dscp. value: %d\n" : "TOVAK-%s: %s: Setting Audio dscp. value: %d\n",
           "LSM", fname, value);
  }
  return value;
}

void lsm_update_dscp_value(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  // A relaying leg leaves the marking alone. Its group_id is the one taken from the call it
  // joined, so setting a value here would apply to that shared group.
  if (fsmrelay_is_relaying_leg(dcb->call_id)) {
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: Recording, don't set dscp, group_id=%d \n", "LSM", dcb->line, dcb->call_id,
             "lsm_update_dscp_value", dcb->group_id);
    }
    return;
  }
  const int value = lsm_get_proper_dscp_value(dcb);
  // RTCP and RTP get the same value, addressed by group. Callers run this after group_id and
  // video_avail are up to date, since both feed into it.
  vcmSetRtcpDscp(dcb->group_id, value);
  vcmSetRtpTos(dcb->group_id, value);
}

void lsm_update_ms_video_available(fsmdef_dcb_rec_t* dcb, boolean force_off) {
  if (!dcb) return;
  // The host gets a plain 1 or 0: 1 when any video_avail bit is set and force_off is not. The bits
  // themselves are not passed on.
  vcmUpdateVideoAvailable(dcb->group_id, lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0),
                          dcb->video_avail != 0 && !force_off ? 1 : 0);
}

void lsm_update_video_avail(uint16_t line, uint16_t call_id, int availability) {
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  int value = availability;
  // The link bit is taken from the capability table and not from the caller. Availability 1
  // becomes 9 on a linked call, and 9 becomes 1 on one that is not linked or is unknown.
  if (dcb && dcb->media_cap_tbl && dcb->media_cap_tbl->cap[CC_VIDEO_1].vurl) {
    value |= kVideoOverLink;
  } else {
    value &= ~kVideoOverLink;
  }
  ui_update_video_avail(line, lsm_get_ui_id(call_id), value);
  // These two work from the record's own video_avail; the value sent to the UI above is local and
  // is not stored in the record.
  if (dcb) {
    lsm_update_dscp_value(dcb);
    lsm_update_ms_video_available(dcb, FALSE);
  }
}

int lsm_allocate_call_bandwidth(uint16_t call_id, int sessions) {
  vcmActivateWlan(1);
  const fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  const uint32_t handle = lsm_get_ms_ui_call_handle(dcb ? dcb->line : 1, call_id, 0);
  // Any nonzero answer from the host counts as granted; zero is reported to the caller as
  // congestion.
  return vcmAllocateBandwidth(handle, sessions) ? CC_CAUSE_OK : CC_CAUSE_CONGESTION;
}

int lsm_is_tx_channel_opened(uint16_t call_id) {
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return 0;
  for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    // One open audio line is enough. Open video lines do not count, and an unknown call gives 0,
    // the same as a call with nothing open.
    if (media->type == SDP_MEDIA_AUDIO && media->xmit_chan) return 1;
  }
  return 0;
}
