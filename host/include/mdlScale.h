/* Units systems and the host's named drawing scales: the unit system of a model's master
   unit, the scale collection (a fixed table of named scales per unit system) and sorting
   an array of doubles. */
#pragma once
#include <vector>
#include "DgnPlatform.h"

/* Unit systems as the host numbers them. */
#define UNITSYSTEM_Undefined 0
#define UNITSYSTEM_English   1
#define UNITSYSTEM_Metric    2

/* The unit system of the model's master unit, from its label: metric for m, mm, cm, km,
   um (and their long names), English for ft, in, yd, mi, ', " (and theirs), else undefined
   (0). 0 for a null model. */
int mdlModelRef_getMasterUnitSystem(DgnModelRefP model);

/* One named scale: the name shown and the factor (paper to model; "1:100" is 100). */
class ScaleDefinition
{
public:
    ScaleDefinition(const MSWChar* name, double factor, int system) : m_name(name), m_factor(factor), m_system(system) {}
    const MSWChar* GetName() const { return m_name; }
    double         GetScale() const { return m_factor; }
    /* 0 for a scale of every unit system */
    int            GetUnitSystem() const { return m_system; }
private:
    const MSWChar* m_name;
    double         m_factor;
    int            m_system;
};

/* The host's named scales of the allowed unit systems: those of every system and those of
   each system whose number is a character of allowedSystems (null or empty: every system). */
class ScaleCollection
{
public:
    explicit ScaleCollection(const MSWChar* allowedSystems);
    /* the first scale whose factor differs from factor by at most 1e-9 of it; null when
       none */
    const ScaleDefinition* FindByFactor(double factor) const;
    size_t                 GetCount() const { return m_scales.size(); }
private:
    std::vector<const ScaleDefinition*> m_scales;
};

/* Sorts count values in place, ascending or descending; nothing for null or count < 2. */
void mdlUtil_sortDoubles(double* values, int count, bool ascending);
