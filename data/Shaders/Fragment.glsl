#version 330

// One light far away lights every surface from the same direction in world space: from
// above, to the left and in front, so that the spheres show their lit sides to the camera
// and the pyramid's faces each take another brightness as it turns. What faces away from
// the light keeps the ambient share, so that no side is lost in the black background.
const vec3 c_TowardLight = normalize(vec3(-1.0, 1.0, 0.7));
const float c_Ambient = 0.25;

// The material's colour tints the vertex colour; its alpha is the opacity that the
// transparent effect blends with, and the light leaves it alone.
uniform vec4 g_Color;

in vec4 v_Color;
in vec3 v_WorldPosition;
// The smooth normal of a curved surface, or zero for one made of flat faces.
in vec3 v_WorldNormal;

layout(location = 0) out vec4 o_Color;

void main()
{
    // A flat face's normal is the cross product of its position's slopes across the screen,
    // pointing toward the viewer. Derivatives are taken only where every fragment runs, so
    // it is found for curved surfaces too and then not used.
    vec3 faceNormal = cross(dFdx(v_WorldPosition), dFdy(v_WorldPosition));
    vec3 normal = normalize(v_WorldNormal == vec3(0.0) ? faceNormal : v_WorldNormal);
    float diffuse = max(dot(normal, c_TowardLight), 0.0);
    vec4 colour = v_Color * g_Color;
    o_Color = vec4(colour.rgb * (c_Ambient + (1.0 - c_Ambient) * diffuse), colour.a);
}
