// The order of the walk, and the readers for the server's own sources.
#include "linkage/documents/alarm_sources.h"

#include <utility>

#include "host/host_abi.h"
#include "linkage/documents/source_walk.h"

namespace quillon {
namespace {

// Storage, sensors and archives have no ids: their instances differ by name. They report in whole seconds.
AlarmSourceRecord& AddInstance(SourceWalk& walk, EventSourceType type, std::string_view instance, bool on,
                               const XMLElement& reporter) {
  // The key is left empty and InstanceKey takes its place. The record is returned so that a caller
  // can still replace what was read from the reporter, such as the time.
  AlarmSourceRecord& record = walk.Add(type, {}, on, reporter);
  record.InstanceKey = instance;
  record.Milliseconds = 0;
  return record;
}

// The input number goes into id2 and id1 stays 0, which is the layout that SourceXml expects for
// both trigger types.
void ReadTriggerInputs(const XMLElement& root, const char* name, EventSourceType type, SourceWalk& walk) {
  for (const auto [triggers, id] : XmlChildrenWithId(root, name, "ID")) {
    for (const auto [input, number] : XmlChildrenWithId(triggers, "Input", "Number")) {
      // A live input needs both its state and its time. In a mere description neither is required,
      // and a missing Alarm reads as off.
      if (walk.HasIfLive(input, "Alarm", "Time")) {
        walk.Add(type, {id, 0, number}, IntAttributeOr0(input, "Alarm") != 0, input);
      }
    }
  }
}

void ReadMemory(const XMLElement& root, SourceWalk& walk) {
  for (const auto [memory, id] : XmlChildrenWithId(root, "Memory", "ID")) {
    // Throttling is needed even in a description, because it is what marks the Memory element as
    // this source; SourceXml writes it for that reason.
    const auto throttling = IntAttribute(memory, "Throttling");
    if (throttling && walk.HasIfLive(memory, "Time")) {
      walk.Add(SourceTypeMemoryThrottling, {id}, *throttling != 0, memory).Milliseconds = 0;
    }
  }
}

bool IsStorageUnit(const XMLElement& unit) {
  return IsNamed(unit, "Drive") || IsNamed(unit, "Volume") || IsNamed(unit, "Controller") || IsNamed(unit, "Disk");
}

void ReadStorage(const XMLElement& root, SourceWalk& walk) {
  for (const XMLElement& storage : XmlChildren(root, "Storage")) {
    // A description names storage as a whole, without a unit. The mere presence of ContentAge
    // selects the type, so ContentAge="0" still means the content age source.
    if (!walk.Live) {
      const bool namesContentAge = storage.Attribute("ContentAge") != nullptr;
      AddInstance(walk, namesContentAge ? SourceTypeStorageContentAge : SourceTypeStorage, "", false, storage);
      continue;
    }
    // The content age belongs to the Storage element itself and has its time in AlarmTime, which
    // replaces the time that Add gave the record.
    const auto contentAge = IntAttribute(storage, "ContentAge");
    const auto alarmTime = IdAttribute(storage, "AlarmTime");
    if (contentAge && alarmTime) {
      AddInstance(walk, SourceTypeStorageContentAge, "", *contentAge != 0, storage).Time = *alarmTime;
    }
    // The units are read whether or not a content age was found, so one Storage element can yield
    // several records.
    for (const XMLElement& unit : XmlChildren(storage)) {
      const std::string_view name = TextAttribute(unit, "Name");
      const auto alarm = IntAttribute(unit, "Alarm");
      // Message has to be present but may be empty, whereas an empty Name rules the unit out,
      // since the name is all that tells instances apart.
      if (IsStorageUnit(unit) && !name.empty() && unit.Attribute("Message") != nullptr && alarm &&
          HasIntAttribute(unit, "Time")) {
        AddInstance(walk, SourceTypeStorage, name, *alarm != 0, unit);
      }
    }
  }
}

void ReadSensors(const XMLElement& sensors, const char* name, EventSourceType type, SourceWalk& walk) {
  for (const XMLElement& sensor : XmlChildren(sensors, name)) {
    const auto alarm = IntAttribute(sensor, "Alarm");
    if (walk.Live && alarm) {
      AddInstance(walk, type, TextAttribute(sensor, "Label"), *alarm != 0, sensor);
    } else {
      // Without a live Alarm value the record stands for the sensor type alone: it has no label,
      // is off and has time 0.
      AddInstance(walk, type, "", false, sensor).Time = 0;
    }
  }
}

// Task is tested first, so it wins when ContentAge is present too. An element with neither means
// the archive itself, just as SourceXml writes these three types.
EventSourceType NamedArchiveType(const XMLElement& archives) {
  if (archives.Attribute("Task") != nullptr) return SourceTypeArchiveTask;
  return archives.Attribute("ContentAge") != nullptr ? SourceTypeArchiveContentAge : SourceTypeArchive;
}

void ReadArchives(const XMLElement& root, SourceWalk& walk) {
  for (const XMLElement& archives : XmlChildren(root, "Archives")) {
    if (!walk.Live) {
      AddInstance(walk, NamedArchiveType(archives), "", false, archives);
      continue;
    }
    // Each archive reports up to three sources under one ID. Status="-2" Active="0" ContentAge="1"
    // gives an archive record that is on, a task record that is off and a content age record that
    // is on.
    for (const XMLElement& archive : XmlChildren(archives, "Archive")) {
      const std::string_view id = TextAttribute(archive, "ID");
      if (id.empty() || !HasIntAttribute(archive, "Time")) continue;
      // Only negative values of Status and Active count as on, while ContentAge is on for any
      // nonzero value.
      if (const auto status = IntAttribute(archive, "Status")) {
        AddInstance(walk, SourceTypeArchive, id, *status < 0, archive);
      }
      if (const auto active = IntAttribute(archive, "Active")) {
        AddInstance(walk, SourceTypeArchiveTask, id, *active < 0, archive);
      }
      if (const auto contentAge = IntAttribute(archive, "ContentAge")) {
        AddInstance(walk, SourceTypeArchiveContentAge, id, *contentAge != 0, archive);
      }
    }
  }
}

void ReadAutoConnections(const XMLElement& root, SourceWalk& walk) {
  for (const auto [connections, id] : XmlChildrenWithId(root, "AutoConnections", "ID")) {
    for (const auto [connection, number] : XmlChildrenWithId(connections, "AutoConnection", "Number")) {
      if (!walk.HasIfLive(connection, "Status", "Time")) continue;
      const std::int32_t status = IntAttributeOr0(connection, "Status");
      // Only -3, -2 and -1 turn the source on; -4, 0 and positive values leave it off. A
      // description without Status reads as 0 and is therefore off.
      const bool failed = status >= -3 && status <= -1;
      walk.Add(SourceTypeAutoConnection, {id, number}, failed, connection);
    }
  }
}

void ReadSerial(const XMLElement& root, SourceWalk& walk) {
  for (const auto [serial, id] : XmlChildrenWithId(root, "Serial", "ID")) {
    for (const XMLElement& input : XmlChildren(serial, "Input")) {
      for (const XMLElement& device : XmlChildren(input, "Device")) {
        if (!walk.HasIfLive(device, "ID", "Status", "Time", "Milliseconds")) continue;
        // A live device without an ID was skipped above, so the fallback to 0 serves descriptions,
        // where a missing ID still names a source.
        const SourceKey key{id, IdAttribute(device, "ID").value_or(0)};
        // The text comes from the enclosing Serial element, so its devices all report the same
        // message.
        walk.Add(SourceTypeSerialDevice, key, IntAttributeOr0(device, "Status") != 0, device).Message =
            TextAttribute(serial, "Message");
      }
    }
  }
}

// What only a description can say: that the source is a group, or that it counts inverted.
void ReadGroupsAndInverse(const XMLElement& root, SourceWalk& walk) {
  // Groups have no module of their own in the XML, so the key gets the plug-in's module id, with
  // the group's id in id2, where SourceXml looks for it.
  for (const auto [group, id] : XmlChildrenWithId(root, "SourceGroup", "ID")) {
    walk.Add(SourceTypeGroup, {QuillonModuleId, 0, id}, false, group);
  }
  // Inverse is read only when the walk found exactly one source, as it could not be assigned among
  // several. That record came from an element below the root, so the first child exists.
  if (walk.Records.size() == 1) {
    walk.Records.front().Inverse = IntAttributeOr0(*root.FirstChildElement(), "Inverse") != 0;
  }
}

}  // namespace

// The order of these calls is the order of the records in the result.
std::vector<AlarmSourceRecord> ParseAlarmSources(const XMLElement& root, bool live) {
  SourceWalk walk{live};
  ReadAnalytics(root, walk);
  ReadTriggerInputs(root, "SoftTriggers", SourceTypeSoftTrigger, walk);
  ReadTriggerInputs(root, "TimeTriggers", SourceTypeTimeTrigger, walk);
  ReadMemory(root, walk);
  ReadStorage(root, walk);
  ReadPosAtm(root, walk);
  ReadDevices(root, walk);
  for (const XMLElement& sensors : XmlChildren(root, "Sensors")) {
    ReadSensors(sensors, "Voltage", SourceTypeSensorVoltage, walk);
    ReadSensors(sensors, "Temperature", SourceTypeSensorTemperature, walk);
    ReadSensors(sensors, "FanSpeed", SourceTypeSensorFanSpeed, walk);
  }
  ReadArchives(root, walk);
  ReadAutoConnections(root, walk);
  ReadAccessDevices(root, walk);
  ReadSerial(root, walk);
  // This has to come last, because the test for a single source counts what all the other readers
  // have added.
  if (!live) ReadGroupsAndInverse(root, walk);
  // The result is a member of a local object, which a plain return would copy; the move hands the
  // list over instead.
  return std::move(walk.Records);
}

}  // namespace quillon
