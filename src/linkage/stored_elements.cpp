/*
 * Holds deep copies of the profiles and cases in a document of its own, so that they do not depend
 * on the document they came from. Load fills it from the file, and later updates replace single
 * profiles or the cases as a whole.
 */
#include "linkage/stored_elements.h"

namespace quillon {

void StoredElements::Load(const XMLElement& root) {
  const XMLElement* events = root.FirstChildElement("Events");
  if (events != nullptr && events->FirstChildElement("Profile") != nullptr) {
    XmlCopyChildren(*events, ProfileHolder);
    XmlKeepChildrenWithPrefix(ProfileHolder, "Profile");
  }
  if (const XMLElement* cases = root.FirstChildElement("Cases")) ReplaceCases(*cases);
}

bool StoredElements::ApplyProfileDelta(const XMLElement& events) {
  bool changed = false;
  for (const XMLElement& profile : XmlChildren(events, "Profile")) {
    const char* name = profile.Attribute("Name");
    if (name == nullptr) continue;
    // Deleting comes first for both kinds of profile. One with content then always counts as a
    // change, even if it equals the stored one; an empty one counts only if something was deleted.
    changed |= DeleteProfiles(name);
    if (profile.NoChildren()) continue;
    ProfileHolder.InsertEndChild(XmlDeepCloneElement(profile, ConfigDocument));
    changed = true;
  }
  return changed;
}

void StoredElements::ReplaceCases(const XMLElement& cases) {
  // The copy is made before the old element is deleted, so even the stored cases themselves may be
  // passed in.
  XMLElement* copy = XmlDeepCloneElement(cases, ConfigDocument);
  ConfigDocument.InsertEndChild(copy);
  if (CasesHolder != nullptr) ConfigDocument.DeleteChild(CasesHolder);
  CasesHolder = copy;
}

void StoredElements::CopyProfilesTo(XMLElement& events) const { XmlCopyChildren(ProfileHolder, events); }

// A stored profile without a name could never be addressed, so it goes along with any other.
bool StoredElements::DeleteProfiles(std::string_view name) {
  bool deleted = false;
  for (XMLElement* next = ProfileHolder.FirstChildElement("Profile"); next != nullptr;) {
    XMLElement* profile = next;
    // The next sibling must be fetched before the deletion frees this one. The loop runs to the
    // end, since a name may occur more than once.
    next = profile->NextSiblingElement("Profile");
    const char* storedName = profile->Attribute("Name");
    if (storedName != nullptr && storedName != name) continue;
    ProfileHolder.DeleteChild(profile);
    deleted = true;
  }
  return deleted;
}

}  // namespace quillon
