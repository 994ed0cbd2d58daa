// The readers for what is attached to the server: cameras, access control, analytics and points of sale.
#include "linkage/documents/source_walk.h"

namespace quillon {
namespace {

// Picks which values of an attribute turn the record on. Connection states use Zero, because there
// the event is the loss of the connection.
enum class OnWhen { NotZero, Zero };

// Adds a record when the element has the attribute that carries this type's state.
void AddSignal(SourceWalk& walk, const XMLElement& element, const char* attribute, OnWhen onWhen, EventSourceType type,
               const SourceKey& key) {
  if (const auto value = IntAttribute(element, attribute)) {
    // The record is on when both comparisons agree. Loss="2" with NotZero gives false == false, so
    // on; Connected="0" with Zero gives true == true, so on too; Connected="1" with Zero is off.
    walk.Add(type, key, (*value == 0) == (onWhen == OnWhen::Zero), element);
  }
}

// A momentary signal has no value: being mentioned turns it on, and it goes off again at once.
void PushWithPulse(SourceWalk& walk, const XMLElement& device, const char* attribute, EventSourceType type,
                   const SourceKey& key) {
  if (!HasIntAttribute(device, attribute)) return;
  // A live document gets two records with the same key and time, on before off, so that the last
  // one leaves the source off. Otherwise the off record alone is enough to name the source.
  if (walk.Live) walk.Add(type, key, true, device);
  walk.Add(type, key, false, device);
}

// One Device can report several signals at once. Each becomes a record of its own with the same
// key, and only the type tells them apart. A live Device without a Time yields nothing here, but
// the readers for its inputs and channels still run, since they check the Time of their own
// elements.
void ReadDeviceSignals(const XMLElement& device, const SourceKey& key, SourceWalk& walk) {
  if (!walk.HasIfLive(device, "Time")) return;
  PushWithPulse(walk, device, "Button", SourceTypeDeviceButton, key);
  PushWithPulse(walk, device, "Temperature", SourceTypeDeviceTemperature, key);
  PushWithPulse(walk, device, "Fan", SourceTypeDeviceFan, key);
  AddSignal(walk, device, "Fail", OnWhen::NotZero, SourceTypeDeviceFailure, key);
  AddSignal(walk, device, "Connected", OnWhen::Zero, SourceTypeDeviceConnection, key);
  AddSignal(walk, device, "PowerSupply", OnWhen::NotZero, SourceTypePowerSupply, key);
}

void ReadRelayInputs(const XMLElement& device, const SourceKey& owner, SourceWalk& walk) {
  for (const XMLElement& trigger : XmlChildren(device, "Trigger")) {
    for (const auto [input, number] : XmlChildrenWithId(trigger, "Input", "Number")) {
      if (!walk.HasIfLive(input, "Time")) continue;
      // The input's number becomes id2. The Trigger adds nothing to the key, so inputs with the
      // same number under two Triggers of one device share a key.
      AddSignal(walk, input, "Alarm", OnWhen::NotZero, SourceTypeInputAlarm, {owner.id0, owner.id1, number});
    }
  }
}

void ReadVideoInputs(const XMLElement& device, const SourceKey& owner, SourceWalk& walk) {
  for (const auto& [input, number, context] : SelectInContexts(device, "Video/Input")) {
    if (!walk.HasIfLive(input, "Time")) continue;
    // The input's number goes into id2 and the number of its Context into id3. Input 4 directly
    // below the device ends in 4, 0 and input 4 in Context 2 ends in 4, 2, so the two stay apart.
    const SourceKey key{owner.id0, owner.id1, number, context};
    AddSignal(walk, input, "Loss", OnWhen::NotZero, SourceTypeVideoLoss, key);
    AddSignal(walk, input, "Motion", OnWhen::NotZero, SourceTypeVideoMotion, key);
    AddSignal(walk, input, "RecordIdle", OnWhen::NotZero, SourceTypeRecordIdle, key);
  }
}

void ReadCodecChannels(const XMLElement& device, const SourceKey& owner, SourceWalk& walk) {
  for (const auto& [channel, number, context] : SelectInContexts(device, "Codec/Encoder/Channel")) {
    if (!walk.HasIfLive(channel, "Time")) continue;
    AddSignal(walk, channel, "Connected", OnWhen::Zero, SourceTypeChannelConnection,
              {owner.id0, owner.id1, number, context});
  }

  // Audio channels are selected from the device itself and not once per Context, so their key
  // names no context. The selection also returns channels without a Number, which the loop has to
  // drop itself.
  std::vector<const XMLElement*> audioChannels;
  XmlSelectElements(device, "Codec/Encoder/AudioChannel", audioChannels);
  for (const XMLElement* channel : audioChannels) {
    const auto number = IdAttribute(*channel, "Number");
    if (!number || !walk.HasIfLive(*channel, "Time")) continue;
    AddSignal(walk, *channel, "Connected", OnWhen::Zero, SourceTypeAudioChannelConnection,
              {owner.id0, owner.id1, *number});
  }
}

void ReadAccessDevice(const XMLElement& device, const SourceKey& owner, SourceWalk& walk) {
  constexpr std::int32_t FullyConnected = 3;
  const auto connected = IntAttribute(device, "Connected");
  // Connected must be present in any document, Time only in a live one. Any value but 3 turns the
  // record on, so Connected="2" is on just like Connected="0".
  if (connected && walk.HasIfLive(device, "Time")) {
    walk.Add(SourceTypeAccessDeviceConnection, owner, *connected != FullyConnected, device);
  }

  for (const XMLElement& health : XmlChildren(device, "Health")) {
    if (!walk.HasIfLive(health, "Alarm")) continue;
    // Only an Alarm of exactly 1 is on here, while the signals read through AddSignal accept any
    // value but 0. All Health children of a device share one key and type, so InstanceKey is what
    // can tell their records apart.
    auto& record = walk.Add(SourceTypeAccessDeviceHealth, owner, IntAttribute(health, "Alarm") == 1, health);
    if (walk.Live) record.InstanceKey = TextAttribute(health, "NativeId");
  }

  for (const auto [input, id] : XmlChildrenWithId(device, "Input", "ID")) {
    // Stricter than HasIfLive: a Time of 0 is turned away just like a missing one.
    if (walk.Live && IntAttributeOr0(input, "Time") == 0) continue;
    const SourceKey key{owner.id0, owner.id1, id};
    AddSignal(walk, input, "Alert", OnWhen::NotZero, SourceTypeAccessInputAlert, key);
    AddSignal(walk, input, "Alarm", OnWhen::NotZero, SourceTypeAccessInputAlarm, key);
    // Has to follow both signals, because metadata goes to the first record with this key. That is
    // the Alert record if the input has both attributes and the Alarm record if it has only Alarm,
    // unless an earlier record already has the key. With no such record, an Alert record is added,
    // off.
    ParseEventMetadata(key, SourceTypeAccessInputAlert, input, walk);
  }
}

void ReadPosPort(const XMLElement& port, EventSourceType type, std::uint32_t module, SourceWalk& walk) {
  const auto id = IdAttribute(port, "ID");
  if (!id || !walk.HasIfLive(port, "Time", "Alarm")) return;

  // The key is completed below through this reference, so no other record may be added before the
  // function ends.
  AlarmSourceRecord& record = walk.Add(type, {module, *id}, IntAttributeOr0(port, "Alarm") != 0, port);
  // Only the first child counts, whatever its name. A Rule with ID 7 gives id2 = 7 and id3 = 1,
  // any other element with ID 7 gives id3 = 0, and a child without an ID gives id2 = 0. The
  // child's Message replaces the port's even when it is empty.
  if (const XMLElement* ruleOrKeyword = port.FirstChildElement()) {
    record.Source.id2 = IdAttribute(*ruleOrKeyword, "ID").value_or(0);
    record.Source.id3 = IsNamed(*ruleOrKeyword, "Rule") ? 1 : 0;
    record.Message = TextAttribute(*ruleOrKeyword, "Message");
  }
}

}  // namespace

void ReadDevices(const XMLElement& root, SourceWalk& walk) {
  for (const auto [devices, id] : XmlChildrenWithId(root, "Devices", "ID")) {
    // Module 0 is skipped here, whereas ReadAccessDevices accepts it.
    if (id == 0) continue;
    for (const auto [device, number] : XmlChildrenWithId(devices, "Device", "Number")) {
      const SourceKey key{id, number};
      ReadDeviceSignals(device, key, walk);
      ReadRelayInputs(device, key, walk);
      ReadVideoInputs(device, key, walk);
      ReadCodecChannels(device, key, walk);
    }
  }
}

void ReadAccessDevices(const XMLElement& root, SourceWalk& walk) {
  for (const auto [devices, id] : XmlChildrenWithId(root, "AccessDevices", "ID")) {
    for (const auto [device, number] : XmlChildrenWithId(devices, "Device", "Number")) {
      ReadAccessDevice(device, {id, number}, walk);
    }
  }
}

void ReadAnalytics(const XMLElement& root, SourceWalk& walk) {
  for (const auto [analytics, id] : XmlChildrenWithId(root, "Analytics", "ID")) {
    for (const auto [device, deviceNumber] : XmlChildrenWithId(analytics, "Device", "Number")) {
      for (const auto [input, inputNumber] : XmlChildrenWithId(device, "Input", "Number")) {
        for (const auto [rule, ruleId] : XmlChildrenWithId(input, "Rule", "ID")) {
          if (!walk.HasIfLive(rule, "Alarm", "Time")) continue;
          // Each level supplies one part of the key: Analytics 9, Device 1, Input 2 and Rule 5
          // give {9, 1, 2, 5}.
          const SourceKey key{id, deviceNumber, inputNumber, ruleId};
          // The Message of the whole Analytics element replaces the one that Add took from the
          // rule. The reference is used up within this statement, before ParseEventMetadata can
          // add another record.
          walk.Add(SourceTypeAnalyticsRule, key, IntAttributeOr0(rule, "Alarm") != 0, rule).Message =
              TextAttribute(analytics, "Message");
          ParseEventMetadata(key, SourceTypeAnalyticsRule, rule, walk);
        }
      }
    }
  }
}

void ReadPosAtm(const XMLElement& root, SourceWalk& walk) {
  for (const auto [ports, id] : XmlChildrenWithId(root, "POSATM", "ID")) {
    for (const XMLElement& port : XmlChildren(ports)) {
      // A Device and a Profile with the same ID get the same module and id1, so their type has to
      // keep them apart. Children with other names are passed over.
      if (IsNamed(port, "Device")) ReadPosPort(port, SourceTypePosDevice, id, walk);
      if (IsNamed(port, "Profile")) ReadPosPort(port, SourceTypePosProfile, id, walk);
    }
  }
}

}  // namespace quillon
