#pragma once

#include <map>
#include <string>

#include "util/talvor_runtime_error.h"

namespace Shared { namespace Util {

// Makes objects of one concrete class through a pointer to their base.
template <typename Base>
class SingleFactoryBase {
public:
    SingleFactoryBase() = default;
    SingleFactoryBase(const SingleFactoryBase &) = delete;
    SingleFactoryBase &operator=(const SingleFactoryBase &) = delete;
    virtual ~SingleFactoryBase() = default;

    // A new object, owned by the caller.
    virtual Base *newInstance() const = 0;
};

// The creator of Concrete, built with its defaults.
template <typename Base, typename Concrete>
class SingleFactory : public SingleFactoryBase<Base> {
public:
    Base *newInstance() const override { return new Concrete(); }
};

// Creators of the classes of one family, keyed by the exact class name that
// content files use. The factory owns its creators; a family registers each
// class once, in its constructor.
template <typename Base>
class MultiFactory {
public:
    MultiFactory() = default;
    MultiFactory(const MultiFactory &) = delete;
    MultiFactory &operator=(const MultiFactory &) = delete;

    virtual ~MultiFactory() {
        for (typename Factories::value_type &entry : factories) {
            delete entry.second;
        }
    }

    // Registers Concrete under classId; a second registration of the same
    // name replaces (and deletes) the earlier creator.
    template <typename Concrete>
    void registerClass(const std::string &classId) {
        SingleFactoryBase<Base> *creator = new SingleFactory<Base, Concrete>();
        typename Factories::iterator it = factories.find(classId);
        if (it != factories.end()) {
            delete it->second;
            it->second = creator;
        } else {
            factories.insert(typename Factories::value_type(classId, creator));
        }
    }

    // A new object of the class registered as classId (exact match, case
    // included), owned by the caller.
    Base *newInstance(const std::string &classId) const {
        typename Factories::const_iterator it = factories.find(classId);
        if (it == factories.end()) {
            throw Shared::Platform::talvor_runtime_error("Unknown class identifier: " + classId);
        }
        return it->second->newInstance();
    }

    bool isClassId(const std::string &classId) const { return factories.find(classId) != factories.end(); }

    // Registered names in name order.
    std::size_t getClassCount() const { return factories.size(); }

private:
    typedef std::map<std::string, SingleFactoryBase<Base> *> Factories;
    Factories factories;
};

}}  // namespace Shared::Util
