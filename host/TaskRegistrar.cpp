#include "host/TaskRegistrar.h"

#include "host/TaskRegistry.h"
#include "host/tasks/CCWAnswerTask.h"
#include "host/tasks/CCWEndCallTask.h"
#include "host/tasks/CCWHoldTask.h"
#include "host/tasks/CCWJoinCallTask.h"
#include "host/tasks/CCWMuteTask.h"
#include "host/tasks/CCWOriginateTask.h"
#include "host/tasks/CCWResumeTask.h"
#include "host/tasks/CCWSendDTMFTask.h"
#include "host/tasks/CCWSetVideoDirectionTask.h"
#include "host/tasks/CCWTransferCallTask.h"
#include "host/tasks/CCWUnmuteTask.h"
#include "host/tasks/CCWiDivertTask.h"
#include "host/tasks/CCWAuthenticateTask.h"
#include "host/tasks/CCWConnectTask.h"
#include "host/tasks/CCWDisableCertVerificationTask.h"
#include "host/tasks/CCWEnableCertVerificationTask.h"
#include "host/tasks/CCWGetExternalWindowStateTask.h"
#include "host/tasks/CCWHideExternalWindowTask.h"
#include "host/tasks/CCWLogoutTask.h"
#include "host/tasks/CCWSetExternalWindowAlwaysOnTopTask.h"
#include "host/tasks/CCWSetExternalWindowShowSelfViewPipTask.h"
#include "host/tasks/CCWSetExternalWindowTitleTask.h"
#include "host/tasks/CCWShowCallInExternalWindowTask.h"
#include "host/tasks/CCWShowExternalPreviewTask.h"
#include "host/tasks/CCWSwitchModeTask.h"
#include "host/tasks/EncryptOrvexPasswordTask.h"
#include "host/tasks/GetAvailableDevicesTask.h"
#include "host/tasks/GetCallsTask.h"
#include "host/tasks/GetMultimediaDevicesTask.h"
#include "host/tasks/GetPropertyTask.h"
#include "host/tasks/GetUserAuthStatusTask.h"
#include "host/tasks/GetVersionTask.h"
#include "host/tasks/SetCaptureDeviceTask.h"
#include "host/tasks/SetPlayoutDeviceTask.h"
#include "host/tasks/SetPropertyTask.h"
#include "host/tasks/SetRecordingDeviceTask.h"
#include "host/tasks/InitTask.h"
#include "host/tasks/ShowUserAuthorizationTask.h"

namespace rivez {

namespace {

template <typename T>
std::shared_ptr<ITaskFactory> make() {
  return std::make_shared<TaskFactoryImpl<T>>();
}

}  // namespace

void TaskRegistrar::registerTasks(const std::shared_ptr<TaskRegistry>& registry) {
  struct Row {
    const char* name;
    std::shared_ptr<ITaskFactory> factory;
    bool needsAuthorization;
  };
  const Row rows[] = {
      {"answer", make<CCWAnswerTask>(), true},
      {"authenticate", make<CCWAuthenticateTask>(), true},
      {"connect", make<CCWConnectTask>(), true},
      {"switchMode", make<CCWSwitchModeTask>(), true},
      {"encryptOrvexPassword", make<EncryptOrvexPasswordTask>(), true},
      {"endCall", make<CCWEndCallTask>(), true},
      {"getAvailableDevices", make<GetAvailableDevicesTask>(), true},
      {"getCalls", make<GetCallsTask>(), true},
      {"getProperty", make<GetPropertyTask>(), true},
      {"getUserAuthStatus", make<GetUserAuthStatusTask>(), false},
      {"getVersion", make<GetVersionTask>(), false},
      {"init", make<InitTask>(), false},
      {"logout", make<CCWLogoutTask>(), true},
      {"originate", make<CCWOriginateTask>(), true},
      {"setProperty", make<SetPropertyTask>(), true},
      {"showUserAuthorization", make<ShowUserAuthorizationTask>(), false},
      {"hold", make<CCWHoldTask>(), true},
      {"resume", make<CCWResumeTask>(), true},
      {"mute", make<CCWMuteTask>(), true},
      {"unmute", make<CCWUnmuteTask>(), true},
      {"sendDTMF", make<CCWSendDTMFTask>(), true},
      {"setVideoDirection", make<CCWSetVideoDirectionTask>(), true},
      {"iDivert", make<CCWiDivertTask>(), true},
      {"transferCall", make<CCWTransferCallTask>(), true},
      {"joinCalls", make<CCWJoinCallTask>(), true},
      {"disableCertVerification", make<CCWDisableCertVerificationTask>(), true},
      {"enableCertVerification", make<CCWEnableCertVerificationTask>(), true},
      {"setRecordingDevice", make<SetRecordingDeviceTask>(), true},
      {"setPlayoutDevice", make<SetPlayoutDeviceTask>(), true},
      {"setCaptureDevice", make<SetCaptureDeviceTask>(), true},
      {"getMultimediaDevices", make<GetMultimediaDevicesTask>(), true},
      {"showCallInExternalWindow", make<CCWShowCallInExternalWindowTask>(), true},
      {"hideExternalWindow", make<CCWHideExternalWindowTask>(), true},
      {"showPreviewInExternalWindow", make<CCWShowExternalPreviewTask>(), true},
      {"setExternalWindowAlwaysOnTop", make<CCWSetExternalWindowAlwaysOnTopTask>(), true},
      {"setExternalWindowShowSelfViewPip", make<CCWSetExternalWindowShowSelfViewPipTask>(), true},
      {"setExternalWindowTitle", make<CCWSetExternalWindowTitleTask>(), true},
      {"getExternalWindowState", make<CCWGetExternalWindowStateTask>(), true},
  };
  static_assert(sizeof(rows) / sizeof(rows[0]) == 38, "the browser interface has 38 requests");
  for (const Row& row : rows) registry->registerTaskFactory(row.name, row.factory, row.needsAuthorization);
}

}  // namespace rivez
