/*
 * Drives a Controller the way the service would, from the calling thread. Each method fills one
 * ServiceEvent and posts it to the controller's implementation without waiting for delivery; sync
 * is the barrier. serviceUp_ records only what this driver has posted, which lets plugDevice send
 * ServiceUp first. pushHand and pushEmpty wrap their input in a RawFrame and pass it to pushFrame,
 * and pushMessage goes through the service client's line parser.
 */
#include "LeapTestDriver.h"

#include "LeapControllerImpl.h"
#include "LeapServiceClient.h"

namespace Leap {

using detail::ServiceEvent;

TestDriver::TestDriver(Controller& controller) : controller_(controller) {}

void TestDriver::startService() {
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::ServiceUp;
    controller_.impl_->post(std::move(ev), false);
    serviceUp_ = true;
}

void TestDriver::stopService() {
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::ServiceDown;
    controller_.impl_->post(std::move(ev), false);
    serviceUp_ = false;
}

void TestDriver::plugDevice(bool embedded, float nominalFps) {
    // So plugDevice alone is enough: the controller sees ServiceUp, then Device.
    if (!serviceUp_) startService();
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::Device;
    ev.device = DeviceStatus{true, embedded, nominalFps};
    controller_.impl_->post(std::move(ev), false);
}

void TestDriver::unplugDevice() {
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::Device;
    // Always attached false, not embedded and 120 fps, whatever plugDevice was given.
    ev.device = DeviceStatus{false, false, 120.0f};
    controller_.impl_->post(std::move(ev), false);
}

void TestDriver::setConfig(const std::string& key, bool value) {
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::Config;
    ev.key = key;
    ev.value = value;
    controller_.impl_->post(std::move(ev), false);
}

void TestDriver::pushFrame(const RawFrame& frame) {
    ServiceEvent ev;
    ev.kind = ServiceEvent::Kind::Frame;
    ev.frame = frame;
    controller_.impl_->post(std::move(ev), false);
}

void TestDriver::pushHand(const RawHand& hand, int64_t timestampUs) {
    RawFrame f;
    f.timestamp = timestampUs;
    f.hands.push_back(hand);
    pushFrame(f);
}

void TestDriver::pushEmpty(int64_t timestampUs) {
    RawFrame f;
    f.timestamp = timestampUs;
    pushFrame(f);
}

void TestDriver::pushMessage(const std::string& line) {
    // handleLine is called without a client object and keeps no driver state. Each event it hands
    // to the callback is posted here like any other.
    detail::ServiceClient::handleLine(line,
                                      [this](ServiceEvent&& ev) { controller_.impl_->post(std::move(ev), false); });
}

void TestDriver::sync() { controller_.impl_->sync(); }

}  // namespace Leap
