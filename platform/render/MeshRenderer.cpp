/*
 * Settles which material a renderer draws with. Binding waits until onCreate() or the first
 * sharedMaterial() call, and material() swaps the bound material for a private copy. bound_ and
 * instanced_ record how far this has gone and are updated together with material_.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/scene/GameObject.h"

namespace kg {

void MeshRenderer::setMaterialName(std::string name) {
  materialName_ = std::move(name);
  material_.reset();
  bound_ = false;
  instanced_ = false;
  if (attached_) bind();
}

void MeshRenderer::bind() {
  if (materialName_.empty()) {
    material_ = std::make_shared<Material>(initial_);
    material_->setName(gameObject().name());
  } else {
    material_ = MaterialLibrary::shared(scene(), materialName_, &initial_);
  }
  bound_ = true;
}

Material* MeshRenderer::sharedMaterial() {
  if (!bound_) bind();
  return material_.get();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  material_ = std::move(m);
  // Set even for a null material, so sharedMaterial() returns null instead of binding the name
  // again.
  bound_ = true;
  instanced_ = false;
}

Material& MeshRenderer::material() {
  if (instanced_) return *material_;
  const Material* current = sharedMaterial();
  // Read before the copy replaces it: this renderer may have been the shared one's last holder.
  const std::string name = (current ? current->name() : std::string("Default")) + " (Instance)";
  material_ = std::make_shared<Material>(current ? *current : Material());
  material_->setName(name);
  instanced_ = true;
  return *material_;
}

void MeshRenderer::onCreate() {
  attached_ = true;
  if (!bound_) bind();
}

}  // namespace kg
