#include "app/device/protocol/KeyDownload.h"

#include "app/device/link/CommandFrames.h"
#include "app/device/protocol/KeyDownloadA.h"
#include "app/device/protocol/KeyDownloadB.h"

namespace kw {

bool KeyDownload::Run(int deviceType, DownloadSource& source, const std::map<int, int>& matrixIndex) {
    if (!source.Readable()) {
        return false;
    }
    switch (FamilyOf(deviceType)) {
    case ProtocolFamily::A:
        return KeyDownloadA(hid_, clock_, source).Run(matrixIndex);
    case ProtocolFamily::B:
        KeyDownloadB(hid_, clock_, source).Run();
        return true;
    case ProtocolFamily::None:
        break;
    }
    return false;
}

void KeyDownload::Register(DeviceLink& link, std::function<std::unique_ptr<DownloadSource>()> source,
                           const std::map<int, int>& matrixIndex) {
    link.SetJobHandler(kJobDownloadKeys,
                       [this, source = std::move(source), &matrixIndex](const JobContext& context) {
                           if (const std::unique_ptr<DownloadSource> reader = source()) {
                               Run(context.deviceType, *reader, matrixIndex);
                           }
                       });
}

} // namespace kw
