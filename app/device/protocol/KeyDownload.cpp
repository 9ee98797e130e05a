/*
 * Chooses the protocol object for a device type and runs its key download. Register installs that
 * download as the handler of job 6 on a device link.
 */
#include "app/device/protocol/KeyDownload.h"

#include "app/device/protocol/KeyboardProtocol.h"

namespace kw {

bool KeyDownload::Run(int deviceType, DownloadSource& source, const std::map<int, int>& matrixIndex) {
    if (!source.Readable()) {
        return false;
    }
    const std::unique_ptr<KeyboardProtocol> protocol =
        KeyboardProtocol::ForDeviceType(deviceType, hid_, clock_);
    // When ForDeviceType gives no protocol, nothing is sent and the result is false.
    return protocol && protocol->DownloadKeys(source, matrixIndex);
}

void KeyDownload::Register(DeviceLink& link, std::function<std::unique_ptr<DownloadSource>()> source,
                           const std::map<int, int>& matrixIndex) {
    link.SetJobHandler(kJobDownloadKeys,
                       [this, source = std::move(source), &matrixIndex](const JobContext& context) {
                           // A null source skips the job, and Run's result is dropped.
                           if (const std::unique_ptr<DownloadSource> reader = source()) {
                               Run(context.deviceType, *reader, matrixIndex);
                           }
                       });
}

} // namespace kw
