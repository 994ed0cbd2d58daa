/*
 * Reads the Action element of an event's configuration into a flat list of targets, each an action
 * type with its key. Every reader walks one family of chains and appends to the same list, so one
 * Action element can yield many targets of different types. Where each id lands in the key matters
 * beyond this code: BuildActionCommandXml and ActionXml take the key apart by the same positions.
 * ParseActionTargets fixes the order of the readers and thereby the order of the list.
 */
#include "linkage/documents/action_targets.h"

#include "linkage/documents/element_chain.h"
#include "linkage/documents/source_walk.h"

namespace quillon {
namespace {

using Targets = std::vector<ActionTarget>;

// One Device element can hold targets of four types. The camera inputs come from SelectInContexts,
// because they alone carry a context, which becomes id3.
void ReadDeviceTargets(const XMLElement& device, std::uint32_t id0, std::uint32_t id1, Targets& targets) {
  for (const ElementInContext& input : SelectInContexts(device, "Video/Input")) {
    targets.push_back({ActionTypeVideoInput, {id0, id1, input.Number, input.Context}});
  }
  // Here the input is nested in the output that shows it, yet the key holds the input in id2 and
  // the output in id3. Input 4 within Output 2 gives id2 = 4 and id3 = 2.
  for (const XMLElement& video : XmlChildren(device, "Video")) {
    for (const auto output : XmlChildrenWithId(video, "Output", "Number")) {
      for (const auto input : XmlChildrenWithId(output.Element, "Input", "Number")) {
        targets.push_back({ActionTypeVideoOutput, {id0, id1, input.Id, output.Id}});
      }
    }
  }
  for (const XMLElement& audio : XmlChildren(device, "Audio")) {
    for (const auto input : XmlChildrenWithId(audio, "Input", "Number")) {
      targets.push_back({ActionTypeAudio, {id0, id1, input.Id}});
    }
  }
  for (const XMLElement& trigger : XmlChildren(device, "Trigger")) {
    for (const auto output : XmlChildrenWithId(trigger, "Output", "Number")) {
      targets.push_back({ActionTypeOutputTrigger, {id0, id1, output.Id}});
    }
  }
}

// The configuration calls a notification profile smtp, while the command built from this key calls
// it Profile; the id is the same.
void ReadProfileTargets(const XMLElement& action, Targets& targets) {
  for (const auto notify : XmlChildrenWithId(action, "Notify", "ID")) {
    for (const XMLElement& profiles : XmlChildren(notify.Element, "Profiles")) {
      for (const auto profile : XmlChildrenWithId(profiles, "smtp", "ID")) {
        targets.push_back({ActionTypeNotify, {notify.Id, profile.Id}});
      }
    }
  }
  for (const auto exporter : XmlChildrenWithId(action, "Export", "ID")) {
    for (const auto profile : XmlChildrenWithId(exporter.Element, "Profile", "ID")) {
      targets.push_back({ActionTypeExport, {exporter.Id, profile.Id}});
    }
  }
}

// Visits the camera inputs that a service, PTZ or Analyze, is to work on.
template <typename Visit>
void ForEachServiceInput(const XMLElement& action, const char* serviceName, const Visit& visit) {
  // The service and the devices have a module id each, but the key has just id0 for both, so
  // JoinModules packs them. ServiceModule and DevicesModule take them apart again when XML is
  // written.
  for (const auto service : XmlChildrenWithId(action, serviceName, "ID")) {
    for (const auto devices : XmlChildrenWithId(service.Element, "Devices", "ID")) {
      for (const auto device : XmlChildrenWithId(devices.Element, "Device", "Number")) {
        for (const XMLElement& video : XmlChildren(device.Element, "Video")) {
          for (const auto input : XmlChildrenWithId(video, "Input", "Number")) {
            visit(input.Element, SourceKey{JoinModules(devices.Id, service.Id), device.Id, input.Id});
          }
        }
      }
    }
  }
}

void ReadServiceTargets(const XMLElement& action, Targets& targets) {
  ForEachServiceInput(action, "Analyze", [&](const XMLElement&, const SourceKey& camera) {
    targets.push_back({ActionTypeAnalyze, camera});
  });
  ForEachServiceInput(action, "PTZ", [&](const XMLElement& input, const SourceKey& camera) {
    // Both values are needed, as they are packed together into id3. An Input with only one of them
    // gives no PTZ target.
    const auto opcode = IdAttribute(input, "Opcode");
    const auto parm = IdAttribute(input, "Parm");
    if (opcode && parm)
      targets.push_back({ActionTypePtz, {camera.id0, camera.id1, camera.id2, PtzKey(*opcode, *parm)}});
  });
}

void ReadArchiveTargets(const XMLElement& action, Targets& targets) {
  for (const auto archives : XmlChildrenWithId(action, "Archives", "ID")) {
    for (const auto archive : XmlChildrenWithId(archives.Element, "Archive", "ID")) {
      // Any nonzero UntilDone is stored as 1, so that 1 and 5 lead to equal keys. A missing
      // attribute counts as 0.
      const bool untilDone = IntAttributeOr0(archive.Element, "UntilDone") != 0;
      targets.push_back({ActionTypeArchive, {archives.Id, archive.Id, untilDone ? 1U : 0U}});
    }
  }
}

void ReadAccessTargets(const XMLElement& action, Targets& targets) {
  for (const auto devices : XmlChildrenWithId(action, "AccessDevices", "ID")) {
    for (const auto device : XmlChildrenWithId(devices.Element, "Device", "Number")) {
      // A zero module or device id rules out the whole device, before its outputs are read.
      if (devices.Id == 0 || device.Id == 0) continue;
      for (const auto output : XmlChildrenWithId(device.Element, "Output", "ID")) {
        targets.push_back({ActionTypeAccessOutput, {devices.Id, device.Id, output.Id}});
      }
    }
  }
}

void ReadWebhookTargets(const XMLElement& action, Targets& targets) {
  for (const auto webhooks : XmlChildrenWithId(action, "Webhooks", "ID")) {
    for (const XMLElement& target : XmlChildren(webhooks.Element, "Target")) {
      for (const XMLElement& route : XmlChildren(target, "Route")) {
        // Targets and routes have text ids, which cannot go into the numeric part of the key. Only
        // a missing attribute skips the route; an empty one is kept.
        const char* targetId = target.Attribute("ID");
        const char* routeId = route.Attribute("ID");
        if (targetId == nullptr || routeId == nullptr) continue;
        // The target comes first and the route second, since ActionXml fetches them by index 0 and
        // 1.
        targets.push_back({ActionTypeWebhook, {.id0 = webhooks.Id, .KeyStrings = {std::string(targetId), routeId}}});
      }
    }
  }
}

}  // namespace

// Targets are not compared with each other, so one that is named twice is listed twice. An Action
// element without a usable chain gives an empty list.
std::vector<ActionTarget> ParseActionTargets(const XMLElement& action) {
  Targets targets;
  for (const auto devices : XmlChildrenWithId(action, "Devices", "ID")) {
    for (const auto device : XmlChildrenWithId(devices.Element, "Device", "Number")) {
      ReadDeviceTargets(device.Element, devices.Id, device.Id, targets);
    }
  }
  ReadProfileTargets(action, targets);
  ReadServiceTargets(action, targets);
  ReadArchiveTargets(action, targets);
  ReadAccessTargets(action, targets);
  ReadWebhookTargets(action, targets);
  return targets;
}

}  // namespace quillon
