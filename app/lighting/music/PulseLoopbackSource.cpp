/*
 * Records the monitor of the default output through the PulseAudio threaded main loop and hands
 * the samples, as interleaved floats, to a consuming thread. Connection works on the loop thread.
 * It connects without spawning a server, retries with a growing delay while the server fails or is
 * missing, follows default-output changes through server events by moving or reopening its
 * recording, and converts 16-bit data to float. Each fragment goes through Append into a ring
 * guarded by the mutex. Opened and Closed reset or clear that ring, and Drain takes whole frames
 * out of it for a sink.
 */
#include "app/lighting/music/PulseLoopbackSource.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <sys/time.h>

namespace kw {

// Everything below runs on the client library's loop thread, or under its lock.
struct PulseLoopbackSource::Connection {
    Connection(PulseLoopbackSource& owner, std::string clientName, Format format)
        : owner(owner), clientName(std::move(clientName)), format(format) {}

    PulseLoopbackSource& owner;
    const std::string clientName;
    const Format format;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* retry = nullptr;
    // The delay before the next connection attempt. It doubles at each scheduled retry up to
    // kLastRetry and goes back to kFirstRetry once a context is ready.
    std::chrono::milliseconds nextRetry = kFirstRetry;
    std::string sink;    // the default output being recorded
    std::string monitor; // its monitor
    bool stopping = false;

    // Creates the context under the loop lock before the loop thread runs. If the thread cannot
    // start, everything is torn down and freed, so the owner ends up with no connection.
    bool Start() {
        loop = pa_threaded_mainloop_new();
        if (!loop) {
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        Connect();
        pa_threaded_mainloop_unlock(loop);
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_lock(loop);
            Disconnect();
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
            return false;
        }
        return true;
    }

    // Sets stopping under the lock first, so no callback schedules a new retry; then frees a
    // pending retry timer and disconnects. The loop thread is stopped and freed only after the
    // lock is released.
    void Stop() {
        if (!loop) {
            return;
        }
        pa_threaded_mainloop_lock(loop);
        stopping = true;
        if (retry) {
            pa_threaded_mainloop_get_api(loop)->time_free(retry);
            retry = nullptr;
        }
        Disconnect();
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    // Any failure to create or connect the context schedules a retry rather than reporting an
    // error; success is reported later through ContextState.
    void Connect() {
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName.c_str());
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        context =
            pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), clientName.c_str(), properties);
        pa_proplist_free(properties);
        if (!context) {
            ScheduleRetry();
            return;
        }
        pa_context_set_state_callback(context, &Connection::ContextState, this);
        // Never start a server for the program: the host's server or none.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            DropContext();
            ScheduleRetry();
        }
    }

    void DropStream() {
        if (!stream) {
            return;
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    void DropContext() {
        if (!context) {
            return;
        }
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void Disconnect() {
        DropStream();
        DropContext();
        sink.clear();
        monitor.clear();
        owner.Closed();
    }

    void ScheduleRetry() {
        // At most one retry timer is pending, and none once stopping is set; successive delays
        // double up to kLastRetry.
        if (stopping || retry) {
            return;
        }
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        struct timeval due;
        pa_gettimeofday(&due);
        pa_timeval_add(&due, static_cast<pa_usec_t>(nextRetry.count()) * PA_USEC_PER_MSEC);
        retry = api->time_new(api, &due, &Connection::RetryDue, this);
        nextRetry = std::min(nextRetry * 2, kLastRetry);
    }

    static void RetryDue(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
        auto* self = static_cast<Connection*>(data);
        // The fired event is freed and cleared so that ScheduleRetry can arm a new one. If a
        // context exists by now, the retry does nothing.
        api->time_free(event);
        self->retry = nullptr;
        if (!self->stopping && !self->context) {
            self->Connect();
        }
    }

    static void ContextState(pa_context* context, void* data) {
        auto* self = static_cast<Connection*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->nextRetry = kFirstRetry;
            // Server events signal changes such as a new default output, and each one leads to a
            // fresh server info query.
            pa_context_set_subscribe_callback(context, &Connection::ServerEvent, self);
            if (pa_operation* op =
                    pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            self->QueryDefaultSink();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The server went away (or never answered): try again after a while.
            self->Disconnect();
            self->ScheduleRetry();
            break;
        default:
            break;
        }
    }

    static void ServerEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* data) {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
            static_cast<Connection*>(data)->QueryDefaultSink();
        }
    }

    void QueryDefaultSink() {
        if (pa_operation* op = pa_context_get_server_info(context, &Connection::ServerInfo, this)) {
            pa_operation_unref(op);
        }
    }

    static void ServerInfo(pa_context* context, const pa_server_info* info, void* data) {
        auto* self = static_cast<Connection*>(data);
        const char* name = info ? info->default_sink_name : nullptr;
        if (!name || !*name) {
            // No output device: nothing to record until one appears.
            self->DropStream();
            self->sink.clear();
            self->monitor.clear();
            self->owner.Closed();
            return;
        }
        // An unchanged default output that already has a stream needs nothing. Without a stream,
        // the same output is opened again.
        if (name == self->sink && self->stream) {
            return;
        }
        // Stored before the query, so that SinkInfo can compare its answer against it.
        self->sink = name;
        if (pa_operation* op = pa_context_get_sink_info_by_name(context, name, &Connection::SinkInfo, self)) {
            pa_operation_unref(op);
        }
    }

    static void SinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (eol != 0 || !info) {
            return;
        }
        if (info->name != self->sink || !info->monitor_source_name) {
            return; // an answer for a default output that has changed since
        }
        const std::string monitor = info->monitor_source_name;
        // A ready recording is moved to the new monitor. If the move request cannot be started, or
        // no stream is ready, a new recording is opened instead.
        if (self->stream && pa_stream_get_state(self->stream) == PA_STREAM_READY) {
            if (monitor == self->monitor) {
                return;
            }
            self->monitor = monitor;
            if (pa_operation* op = pa_context_move_source_output_by_name(
                    context, pa_stream_get_index(self->stream), monitor.c_str(), &Connection::Moved, self)) {
                pa_operation_unref(op);
                return;
            }
        }
        self->monitor = monitor;
        self->OpenStream(info->sample_spec);
    }

    static void Moved(pa_context*, int success, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (!success && self->context) {
            // The server refused to move the recording: record the new monitor afresh.
            pa_sample_spec sampleFormat{};
            if (self->stream) {
                sampleFormat = *pa_stream_get_sample_spec(self->stream);
            }
            self->OpenStream(sampleFormat);
            return;
        }
        // On success the owner is told the new monitor name; Opened keeps the buffered samples
        // while the channel count and capacity stay the same.
        if (self->stream) {
            const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(self->stream);
            self->owner.Opened(sampleFormat->channels, static_cast<int>(sampleFormat->rate), self->monitor);
        }
    }

    void OpenStream(const pa_sample_spec& device) {
        // The old stream and its buffered samples go first, so nothing of the previous output is
        // drained after the switch.
        DropStream();
        owner.Closed();
        pa_sample_spec sampleFormat;
        // The recording takes the device's rate and channel count. Zero values, or a combination
        // that pa_sample_spec_valid rejects, fall back to 48000 Hz stereo.
        sampleFormat.format = format == Format::Signed16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
        sampleFormat.rate = device.rate ? device.rate : 48000;
        sampleFormat.channels = device.channels ? device.channels : 2;
        if (!pa_sample_spec_valid(&sampleFormat)) {
            sampleFormat.rate = 48000;
            sampleFormat.channels = 2;
        }
        stream = pa_stream_new(context, "Music lighting", &sampleFormat, nullptr);
        if (!stream) {
            return;
        }
        pa_stream_set_state_callback(stream, &Connection::StreamState, this);
        pa_stream_set_read_callback(stream, &Connection::Readable, this);
        pa_stream_set_moved_callback(stream, &Connection::MovedByServer, this);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(-1);
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        // The other buffer sizes are left to the server (−1). fragsize asks for reads of about
        // kFragment each, converted to bytes for this format.
        attributes.fragsize = static_cast<uint32_t>(
            pa_usec_to_bytes(static_cast<pa_usec_t>(kFragment.count()) * PA_USEC_PER_MSEC, &sampleFormat));
        if (pa_stream_connect_record(stream, monitor.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            DropStream();
        }
    }

    static void StreamState(pa_stream* stream, void* data) {
        auto* self = static_cast<Connection*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY: {
            const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream);
            const char* device = pa_stream_get_device_name(stream);
            // Reports the device the server actually connected, falling back to the monitor that
            // was requested.
            self->owner.Opened(sampleFormat->channels, static_cast<int>(sampleFormat->rate),
                               device ? device : self->monitor);
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // The monitor went away with its output; the next default output opens a new recording.
            self->DropStream();
            self->sink.clear();
            self->monitor.clear();
            self->owner.Closed();
            break;
        default:
            break;
        }
    }

    // The server moved the recording itself (its output was removed, say).
    static void MovedByServer(pa_stream* stream, void* data) {
        auto* self = static_cast<Connection*>(data);
        if (const char* device = pa_stream_get_device_name(stream)) {
            self->monitor = device;
        }
        const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream);
        self->owner.Opened(sampleFormat->channels, static_cast<int>(sampleFormat->rate), self->monitor);
    }

    static void Readable(pa_stream* stream, size_t, void* data) {
        auto* self = static_cast<Connection*>(data);
        const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream);
        // Reads everything available in one callback; each peeked fragment, holes included, is
        // dropped before the next peek.
        for (;;) {
            const void* bytes = nullptr;
            size_t length = 0;
            if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) {
                return;
            }
            if (!bytes) {
                // A hole: silence of that length.
                self->owner.Append(nullptr, length / pa_sample_size(sampleFormat));
            } else if (sampleFormat->format == PA_SAMPLE_FLOAT32LE) {
                // Append counts samples, not frames: 4096 bytes of 32-bit floats are 1024 samples,
                // which is 512 stereo frames.
                self->owner.Append(static_cast<const float*>(bytes), length / sizeof(float));
            } else if (sampleFormat->format == PA_SAMPLE_S16LE) {
                const size_t count = length / sizeof(int16_t);
                self->converted.resize(count);
                const auto* words = static_cast<const uint8_t*>(bytes);
                for (size_t i = 0; i < count; ++i) {
                    int16_t word;
                    // memcpy reads each 16-bit word whatever the buffer's alignment. Dividing by
                    // 32768 maps −32768 to −1.0 and 16384 to 0.5.
                    std::memcpy(&word, words + 2 * i, sizeof word);
                    self->converted[i] = static_cast<float>(word) / 32768.0f;
                }
                self->owner.Append(self->converted.data(), count);
            }
            pa_stream_drop(stream);
        }
    }

    // Reused between callbacks, so it stops allocating once it has held the largest fragment.
    std::vector<float> converted;
};

PulseLoopbackSource::PulseLoopbackSource(std::string clientName, Format format)
    : connection_(std::make_unique<Connection>(*this, std::move(clientName), format)) {
    // A connection whose loop could not start is discarded, so Started reports false and the
    // destructor has nothing to stop.
    if (!connection_->Start()) {
        connection_.reset();
    }
}

PulseLoopbackSource::~PulseLoopbackSource() {
    if (connection_) {
        // Stops the loop thread before the members go, because its callbacks call Opened, Closed
        // and Append on this object.
        connection_->Stop();
    }
}

bool PulseLoopbackSource::Started() const {
    return connection_ != nullptr;
}

std::string PulseLoopbackSource::MonitorName() const {
    std::lock_guard lock(mutex_);
    return open_ ? monitor_ : std::string();
}

void PulseLoopbackSource::Opened(int channels, int rate, std::string monitor) {
    std::lock_guard lock(mutex_);
    // Room for kBufferLength of interleaved samples, and at least one frame: 2 channels at 48000
    // Hz give 96 floats per millisecond, or 9600 for 100 ms.
    const size_t capacity = std::max<size_t>(static_cast<size_t>(channels) * static_cast<size_t>(rate) *
                                                 static_cast<size_t>(kBufferLength.count()) / 1000,
                                             static_cast<size_t>(channels));
    // A reopen or move that keeps the channel count and capacity also keeps the samples already
    // buffered.
    if (!open_ || channels != channels_ || capacity != ring_.Capacity()) {
        // Samples of another layout cannot be handed over as this one.
        channels_ = channels;
        ring_.Reset(capacity);
    }
    monitor_ = std::move(monitor);
    open_ = true;
}

void PulseLoopbackSource::Closed() {
    std::lock_guard lock(mutex_);
    open_ = false;
    ring_.Clear();
    monitor_.clear();
}

void PulseLoopbackSource::Append(const float* samples, size_t count) {
    std::lock_guard lock(mutex_);
    if (open_) {
        ring_.Store(samples, count);
    }
}

bool PulseLoopbackSource::Drain(const Sink& sink) {
    // One buffer per calling thread, reused across calls, so draining allocates only while the
    // buffer grows.
    thread_local std::vector<float> taken;
    int channels = 0;
    {
        std::lock_guard lock(mutex_);
        if (!open_) {
            return false;
        }
        channels = channels_;
        // Whole frames only, so the next call starts on a frame.
        ring_.Take(ring_.Size() - ring_.Size() % static_cast<size_t>(channels_), taken);
    }
    // The sink runs outside the lock, so its work does not hold up Append on the loop thread. With
    // 1001 samples buffered in stereo, 1000 are handed over and 1 stays.
    if (!taken.empty()) {
        sink(taken, channels);
    }
    // Returns true whenever a recording is open, even if nothing was taken and the sink was not
    // called.
    return true;
}

} // namespace kw
