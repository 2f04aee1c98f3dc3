/*
 * Joins the component errors and then the asset errors into one list, so a single start names them
 * all; an empty list prints nothing and gives 0, otherwise each problem gets an indented line.
 */
#include "app/Registrations.hpp"

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/ComponentRegistry.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace App {

int CheckRegistrations(std::ostream& err) {
    std::vector<std::string> problems = Engine::ComponentRegistry::RegistrationErrors();
    for (std::string& problem : Engine::AssetRegistry::RegistrationErrors()) {
        problems.push_back(std::move(problem));
    }
    if (problems.empty()) {
        return 0;
    }
    err << "busbay: the program was built with broken registrations and can't start:\n";
    for (const std::string& problem : problems) {
        err << "  " << problem << "\n";
    }
    return 1;
}

} // namespace App
